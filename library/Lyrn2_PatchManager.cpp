#include "library/Lyrn2_PatchManager.h"

#include "core/DataFolders.h"
#include "core/ProcessorParameterBase.h"
#include "library/Lyrn2_BankManager.h"
#include "library/Lyrn2_MDL_Manager.h"

namespace
{
bool isBlocked (juce::RangedAudioParameter* parameter)
{
    auto* blockable = dynamic_cast<corvane::ProcessorParameterBase*> (parameter);
    return blockable != nullptr && blockable->isBlocked();
}

/** The preset text of a legacy file: as it is, or an ".aupreset"'s base64 "<data>". */
juce::String legacyPresetText (const juce::File& file)
{
    const auto text = file.loadFileAsString();

    if (! file.hasFileExtension (".aupreset"))
        return text;

    const auto encoded = text.fromFirstOccurrenceOf ("<data>", false, false)
                             .upToFirstOccurrenceOf ("</data>", false, false)
                             .removeCharacters (" \t\r\n");
    juce::MemoryBlock decoded;

    if (encoded.isEmpty() || ! decoded.fromBase64Encoding (encoded))
        return {};

    return decoded.toString();
}
} // namespace

Lyrn2_PatchManager::Lyrn2_PatchManager (juce::AudioProcessorValueTreeState& parameterTree,
                                        juce::ValueTree& perInstanceSettings,
                                        Lyrn2_BankManager& bankManager)
    : KvJuce_UniversalPatchManager (parameterTree,
                                    corvane::loadGlobalDirectoryList(),
                                    corvane::getDefaultDirectoryList(),
                                    corvane::getPropsFile(),
                                    corvane::getMetadataLibraryFile(),
                                    std::make_unique<Lyrn2_MDL_Manager> (corvane::getMetadataLibraryFile(),
                                                                         parameterTree.undoManager, bankManager),
                                    &Lyrn2_PatchManager::isLegacyCandidate),
      settings (perInstanceSettings),
      banks (bankManager)
{
}

Lyrn2_PatchManager::~Lyrn2_PatchManager() = default;

juce::ValueTree Lyrn2_PatchManager::getParameterData()
{
    auto data = KvJuce_UniversalPatchManager::getParameterData();

    for (const auto& layer : banks.getLayerState())
        data.appendChild (layer.createCopy(), nullptr);

    return data;
}

void Lyrn2_PatchManager::applyParameterValues (const juce::ValueTree& parameterData)
{
    applyValues (parameterData, true);
}

void Lyrn2_PatchManager::loadPatchFile (const juce::String& path)
{
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
        return;

    juce::String error;
    const auto patch = readPatchFile (juce::File (path), error);

    if (! patch.isValid())
    {
        report (error);
        return;
    }

    resetMissingParameters (patch);
    applyLoadedPatch (patch, path);
}

void Lyrn2_PatchManager::resetMissingParameters (const juce::ValueTree& patch)
{
    const auto data = patch.getChildWithName ("parameter_data");

    for (const auto& child : parameters.state)
    {
        if (! child.hasType ("PARAM"))
            continue;

        auto* parameter = parameters.getParameter (child["id"].toString());

        if (parameter == nullptr || isBlocked (parameter))
            continue;

        if (! data.getChildWithProperty ("id", parameter->getParameterID()).isValid())
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
    }

    settings.setProperty ("SOLO_MODE", -1, nullptr);
}

bool Lyrn2_PatchManager::isLegacyCandidate (juce::File file)
{
    if (! file.hasFileExtension (".dorn;.aupreset") || ! file.existsAsFile())
        return false;

    const auto lines = juce::StringArray::fromLines (legacyPresetText (file));
    return lines.size() >= 66 && lines[65].trimEnd().endsWith (".dorn");
}
