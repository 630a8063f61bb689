/*
 * Answers the host tool's two queries in both formats: VST2 through the vendor opcode, and VST3
 * through two member objects that queryIAudioProcessor hands out. Draining the error channel
 * always ends in takeReportedErrors, which passes each message to the reader's callback. The load
 * count comes from getPendingLoads.
 */
#include "core/ReportedErrorsExtension.h"

#include "core/ErrorChannel.h"

namespace corvane
{
ReportedErrorsExtension::ReportedErrorsExtension() = default;
ReportedErrorsExtension::~ReportedErrorsExtension() = default;

void ReportedErrorsExtension::takeReportedErrors (const ReportedErrorsReader& reader)
{
    // A reader without a callback leaves the messages in the channel.
    if (reader.message == nullptr)
        return;

    for (const auto& message : getReportedErrorChannel().takeMessages())
        reader.message (reader.context, message.toRawUTF8());
}

juce::pointer_sized_int ReportedErrorsExtension::handleVstManufacturerSpecific (juce::int32 index, juce::pointer_sized_int value,
                                                                                void* ptr, float)
{
    // Returning 0 tells the host the opcode was not handled; a null ptr is refused before any
    // cast.
    if (index != reportedErrorsVst2Index || ptr == nullptr)
        return 0;

    // Here ptr is a juce::int32* and receives the count.
    if (value == pendingLoadsVst2Value)
    {
        *static_cast<juce::int32*> (ptr) = (juce::int32) getPendingLoads();
        return 1;
    }

    if (value != reportedErrorsVst2Value)
        return 0;

    takeReportedErrors (*static_cast<const ReportedErrorsReader*> (ptr));
    return 1;
}

std::int32_t ReportedErrorsExtension::queryIAudioProcessor (const Steinberg::TUID iid, void** obj)
{
    // Only our own interfaces: FUnknown and every other one the component answers itself.
    if (Steinberg::FUnknownPrivate::iidEqual (iid, pendingLoadsIid))
        return vst3PendingLoads.queryInterface (iid, obj);

    if (! Steinberg::FUnknownPrivate::iidEqual (iid, reportedErrorsIid))
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }

    return vst3Interface.queryInterface (iid, obj);
}

// Answers for its own IID and for FUnknown, adding a reference before handing itself out. The
// count never frees the object, which lives as long as the extension.
Steinberg::tresult PLUGIN_API ReportedErrorsExtension::Vst3Interface::queryInterface (const Steinberg::TUID iid, void** obj)
{
    if (! Steinberg::FUnknownPrivate::iidEqual (iid, reportedErrorsIid)
        && ! Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::FUnknown_iid))
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }

    addRef();
    *obj = static_cast<IReportedErrors*> (this);
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API ReportedErrorsExtension::Vst3Interface::takeReportedErrors (const ReportedErrorsReader* reader)
{
    // A null reader is refused with kInvalidArgument rather than dereferenced.
    if (reader == nullptr)
        return Steinberg::kInvalidArgument;

    owner.takeReportedErrors (*reader);
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API ReportedErrorsExtension::Vst3PendingLoads::queryInterface (const Steinberg::TUID iid, void** obj)
{
    if (! Steinberg::FUnknownPrivate::iidEqual (iid, pendingLoadsIid)
        && ! Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::FUnknown_iid))
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }

    addRef();
    *obj = static_cast<IPendingLoads*> (this);
    return Steinberg::kResultOk;
}
} // namespace corvane
