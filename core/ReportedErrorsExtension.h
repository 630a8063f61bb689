#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/base/funknown.h>

#include <atomic>

/** How a host of ours (the host tool) reads what an instance has reported
    through its error channel, across the plug-in boundary. No C++ object may
    cross it (the module holds its own JUCE), so the host hands over a C
    callback that is called once per message, oldest first, with the message
    as UTF-8. Reading takes the messages out of the channel, as an editor
    showing them does.

    VST2: the vendor-specific opcode with index reportedErrorsVst2Index, value
    reportedErrorsVst2Value and a ReportedErrorsReader* as ptr; it answers 1.
    VST3: the audio component answers queryInterface for IReportedErrors.

    The same channel tells a host of ours how many bank loads the instance
    still has queued or running in the background, so that it can wait for
    them rather than for a time: VST2 with value pendingLoadsVst2Value and a
    juce::int32* as ptr (answers 1), VST3 through IPendingLoads. */
namespace corvane
{
class ErrorChannel;

struct ReportedErrorsReader
{
    void (*message) (void* context, const char* utf8Message);
    void* context;
};

constexpr juce::int32 reportedErrorsVst2Index = 0x436f7276; // 'Corv'
constexpr juce::int32 reportedErrorsVst2Value = 0x45727273; // 'Errs'
constexpr juce::int32 pendingLoadsVst2Value = 0x4c6f6164;   // 'Load'

// A COM interface: its table is the whole contract, so no virtual destructor.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor")

class IReportedErrors : public Steinberg::FUnknown
{
public:
    virtual Steinberg::tresult PLUGIN_API takeReportedErrors (const ReportedErrorsReader* reader) = 0;

protected:
    ~IReportedErrors() = default;
};

// "LyrnErrsCorvane1"
inline const Steinberg::TUID reportedErrorsIid = INLINE_UID (0x4c79726e, 0x45727273, 0x436f7276, 0x616e6531);

class IPendingLoads : public Steinberg::FUnknown
{
public:
    virtual Steinberg::int32 PLUGIN_API getPendingLoads() = 0;

protected:
    ~IPendingLoads() = default;
};

// "LyrnLoadCorvane1"
inline const Steinberg::TUID pendingLoadsIid = INLINE_UID (0x4c79726e, 0x4c6f6164, 0x436f7276, 0x616e6531);

/** The plug-in's side: JUCE's clients look for these interfaces on the
    processor, so the processor derives from this. */
class ReportedErrorsExtension : public juce::VSTCallbackHandler,
                                public juce::VST3ClientExtensions
{
public:
    ReportedErrorsExtension();
    ~ReportedErrorsExtension() override;

    /** Hands every message reported so far to the reader and empties the channel. Any thread. */
    void takeReportedErrors (const ReportedErrorsReader& reader);

    juce::pointer_sized_int handleVstManufacturerSpecific (juce::int32 index, juce::pointer_sized_int value,
                                                           void* ptr, float opt) override;
    std::int32_t queryIAudioProcessor (const Steinberg::TUID iid, void** obj) override;

protected:
    virtual ErrorChannel& getReportedErrorChannel() = 0;

    /** Bank loads queued or running in the background. Any thread. */
    virtual int getPendingLoads() const = 0;

private:
    /** Lives as long as the instance; a host's references only count. */
    class Vst3Interface final : public IReportedErrors
    {
    public:
        explicit Vst3Interface (ReportedErrorsExtension& ownerToUse) : owner (ownerToUse) {}

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
        Steinberg::uint32 PLUGIN_API addRef() override  { return (Steinberg::uint32) ++references; }
        Steinberg::uint32 PLUGIN_API release() override { return (Steinberg::uint32) --references; }
        Steinberg::tresult PLUGIN_API takeReportedErrors (const ReportedErrorsReader* reader) override;

    private:
        ReportedErrorsExtension& owner;
        std::atomic<int> references { 0 };
    };

    class Vst3PendingLoads final : public IPendingLoads
    {
    public:
        explicit Vst3PendingLoads (ReportedErrorsExtension& ownerToUse) : owner (ownerToUse) {}

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
        Steinberg::uint32 PLUGIN_API addRef() override  { return (Steinberg::uint32) ++references; }
        Steinberg::uint32 PLUGIN_API release() override { return (Steinberg::uint32) --references; }
        Steinberg::int32 PLUGIN_API getPendingLoads() override { return owner.getPendingLoads(); }

    private:
        ReportedErrorsExtension& owner;
        std::atomic<int> references { 0 };
    };

    Vst3Interface vst3Interface { *this };
    Vst3PendingLoads vst3PendingLoads { *this };

    JUCE_DECLARE_NON_COPYABLE (ReportedErrorsExtension)
};

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
} // namespace corvane
