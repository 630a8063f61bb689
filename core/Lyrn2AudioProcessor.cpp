#include "core/Lyrn2AudioProcessor.h"

#include "core/EffectParameterIDs.h"
#include "core/ProcessorParameterBool.h"
#include "core/ProcessorParameterFloat.h"
#include "core/ProcessorParameterInt.h"
#include "engine/Lyrn2Sound.h"
#include "engine/Lyrn2Voice.h"

namespace
{
const juce::String factoryPatchName { "Z Evizev Ivevid" };

corvane::ProcessorParameterBase* asBlockable (juce::RangedAudioParameter* p)
{
    if (auto* f = dynamic_cast<corvane::ProcessorParameterFloat*> (p)) return f;
    if (auto* i = dynamic_cast<corvane::ProcessorParameterInt*> (p))   return i;
    if (auto* b = dynamic_cast<corvane::ProcessorParameterBool*> (p))  return b;
    return nullptr;
}
} // namespace

//==============================================================================
Lyrn2AudioProcessor::Lyrn2AudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      corvane::AudioProcessorBase (parameters, 44100.0),
      parameters (*this, &undoManager, "parameter_data", createParameterLayout()),
      userSettings (loadUserSettings()),
      layerA (0, parameters, perInstanceSettings, timeInfo, bankManager),
      layerB (1, parameters, perInstanceSettings, timeInfo, bankManager),
      bankManager (Lyrn2_BankManager::loadGlobalDirectoryList(), undoManager),
      width (200, parameters, 44100.0),
      phaser (parameters, timeInfo, 44100.0),
      chorus (parameters),
      ensemble1 (parameters, timeInfo, 44100.0),
      reverb (parameters, 44100.0),
      patchManager (parameters, perInstanceSettings, bankManager),
      midiCCManager (parameters, [] { return juce::File(); }, "MasterGain"),
      layerStore (parameters, bankManager)
{
    setDefaultPerInstanceSettings();

    driftSource.setOutputRange (-1.0f, 1.0f);
    layerA.setDriftSource (&driftSource);
    layerB.setDriftSource (&driftSource);

    for (int note = firstRootNote; note < firstRootNote + numRootNotes; ++note)
    {
        layerA.addSound (new Lyrn2Sound (0, note));
        layerB.addSound (new Lyrn2Sound (1, note));
    }

    for (int i = 0; i < voicesPerLayer; ++i)
    {
        layerA.addLayerVoice (new Lyrn2Voice (0, parameters));
        layerB.addLayerVoice (new Lyrn2Voice (1, parameters));
    }

    layerA.collectSoundsAndVoices();
    layerB.collectSoundsAndVoices();

    layerA.setMidiCCManager (&midiCCManager);
    layerB.setMidiCCManager (&midiCCManager);

    perInstanceSettings.addListener (&layerA);
    perInstanceSettings.addListener (&layerB);
    userSettings->addListener (&layerA);
    userSettings->addListener (&layerB);
    patchManager.addListener (&bankManager);
    patchManager.addListener (this);
    registerMidiActions();
    userSettings->addListener (&midiCCManager);
    perInstanceSettings.addListener (&midiCCManager);
    bankManager.addListener (&layerA);
    bankManager.addListener (&layerB);

    perInstanceSettings.addListener (this);
    resendProperties (perInstanceSettings);
    userSettings->addListener (this);
    resendProperties (*userSettings);

    ensemble2.initialiseParamameters (*this);
    ensemble2.setParameter (0, 1.0f);

    if (wrapperType != wrapperType_AAX)
        patchManager.selectPatchByName (factoryPatchName);
}

Lyrn2AudioProcessor::~Lyrn2AudioProcessor()
{
    cancelPendingUpdate();

    perInstanceSettings.removeListener (&layerA);
    perInstanceSettings.removeListener (&layerB);
    userSettings->removeListener (&layerA);
    userSettings->removeListener (&layerB);
    patchManager.removeListener (&bankManager);
    patchManager.removeListener (this);
    bankManager.removeListener (&layerA);
    bankManager.removeListener (&layerB);
    userSettings->removeListener (this);
    perInstanceSettings.removeListener (this);
    userSettings->removeListener (&midiCCManager);
    perInstanceSettings.removeListener (&midiCCManager);

    saveUserSettings();
}

void Lyrn2AudioProcessor::registerMidiActions()
{
    midiCCManager.addAction ("NextPatch", [this] (float v)
    {
        if (v == 1.0f)
            patchManager.stepPatch (1);
    });

    midiCCManager.addAction ("PrevPatch", [this] (float v)
    {
        if (v == 1.0f)
            patchManager.stepPatch (-1);
    });

    midiCCManager.addAction ("BrakeMode", [this] (float v)
    {
        perInstanceSettings.setProperty ("BrakeMode", v > 0.5f, nullptr);
    });
}

void Lyrn2AudioProcessor::resendProperties (juce::ValueTree& tree)
{
    for (int i = 0; i < tree.getNumProperties(); ++i)
        tree.sendPropertyChangeMessage (tree.getPropertyName (i));
}

//==============================================================================
const juce::String Lyrn2AudioProcessor::getName() const     { return "Lyrn IV"; }
double Lyrn2AudioProcessor::getTailLengthSeconds() const    { return 0.0; }
bool Lyrn2AudioProcessor::acceptsMidi() const               { return true; }
bool Lyrn2AudioProcessor::producesMidi() const              { return false; }
bool Lyrn2AudioProcessor::isMidiEffect() const              { return false; }
bool Lyrn2AudioProcessor::hasEditor() const                 { return true; }
int Lyrn2AudioProcessor::getNumPrograms()                   { return 1; }
int Lyrn2AudioProcessor::getCurrentProgram()                { return 0; }
void Lyrn2AudioProcessor::setCurrentProgram (int)           {}
const juce::String Lyrn2AudioProcessor::getProgramName (int) { return {}; }
void Lyrn2AudioProcessor::changeProgramName (int, const juce::String&) {}
void Lyrn2AudioProcessor::releaseResources()                {}

juce::AudioProcessorEditor* Lyrn2AudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

bool Lyrn2AudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    return out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo();
}

void Lyrn2AudioProcessor::prepareToPlay (double sampleRate, int)
{
    setSampleRate (sampleRate);
}

void Lyrn2AudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
}

void Lyrn2AudioProcessor::handleAsyncUpdate() {}

void Lyrn2AudioProcessor::patchLoaded() {}

//==============================================================================
void Lyrn2AudioProcessor::setParametersBlocked (juce::StringArray parameterIDs, bool blocked)
{
    for (const auto& id : parameterIDs)
        if (auto* blockable = asBlockable (parameters.getParameter (id)))
            blockable->setBlocked (blocked);
}

bool Lyrn2AudioProcessor::isLayerLfoSynchronised (int layer) const
{
    return (layer == 0 ? layerA : layerB).isLfoSynchronised();
}

bool Lyrn2AudioProcessor::isPhaserSynchronised() const
{
    return phaser.isSynchronised();
}

void Lyrn2AudioProcessor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    const auto value = tree[property];

    if (tree.hasType ("user"))
    {
        if (property == juce::Identifier ("LayerAMidiChannel"))
            layerA.setMidiChannel ((int) value);
        else if (property == juce::Identifier ("LayerBMidiChannel"))
            layerB.setMidiChannel ((int) value);
        else if (property == juce::Identifier ("AllowTailOffOnTransportStop"))
            allowTailOff = (bool) value;
        else if (property == juce::Identifier ("KeyboardMIDIRange"))
        {
            const bool unshifted = (bool) value;
            keyboardMidiRange = unshifted;
            keyboardState.setNoteOffset (unshifted ? 0 : 12);

            for (int channel = 1; channel <= 16; ++channel)
                keyboardState.allNotesOff (channel);

            for (int channel = 0; channel < 16; ++channel)
            {
                layerA.allNotesOff (channel, false);
                layerB.allNotesOff (channel, false);
            }
        }
    }
    else if (tree.hasType ("PerInstanceSettings"))
    {
        if (property == juce::Identifier ("SOLO_MODE"))
        {
            const int solo = (int) value;
            layerAAudible = solo != 1;
            layerBAudible = solo != 0;
        }
        else if (property == juce::Identifier ("GLOBAL_TEMPO"))
        {
            const auto t = (float) (double) value;

            if (std::isfinite (t) && t > 0.0f)
                tempo = t;
        }
        else if (property == juce::Identifier ("ReverbPreset"))
            reverb.applyPreset ((int) value);
        else if (property == juce::Identifier ("PhaserLock"))
            setParametersBlocked (makePhaserParameterIDs(), (bool) value);
        else if (property == juce::Identifier ("ChorusLock"))
            setParametersBlocked (makeChorusParameterIDs(), (bool) value);
        else if (property == juce::Identifier ("EnsembleLock"))
            setParametersBlocked (makeEnsembleParameterIDs(), (bool) value);
        else if (property == juce::Identifier ("ReverbLock"))
            setParametersBlocked (makeReverbParameterIDs(), (bool) value);
    }
}

//==============================================================================
void Lyrn2AudioProcessor::setDefaultPerInstanceSettings()
{
    auto& s = perInstanceSettings;
    s.setProperty ("GLOBAL_TEMPO", 120, nullptr);
    s.setProperty ("EDIT_MODE", 0, nullptr);
    s.setProperty ("SOLO_MODE", -1, nullptr);
    s.setProperty ("PhaserLock", false, nullptr);
    s.setProperty ("ChorusLock", false, nullptr);
    s.setProperty ("EnsembleLock", false, nullptr);
    s.setProperty ("ReverbLock", false, nullptr);
    s.setProperty ("ReverbPreset", false, nullptr);
    s.setProperty ("BankBrowserVisible", false, nullptr);
    s.setProperty ("isBrowserVisible", false, nullptr);
    s.setProperty ("BrakeMode", false, nullptr);
}

std::shared_ptr<juce::ValueTree> Lyrn2AudioProcessor::setDefaultUserSettings()
{
    juce::ValueTree user ("user");
    user.setProperty ("width", -1, nullptr);
    user.setProperty ("height", -1, nullptr);
    user.setProperty ("BankBrowserComponentWidth", 1452, nullptr);
    user.setProperty ("BankBrowserComponentHeight", 756, nullptr);
    user.setProperty ("LayerAMidiChannel", "All", nullptr);
    user.setProperty ("LayerBMidiChannel", "All", nullptr);
    user.setProperty ("isBrowserVisible", 0, nullptr);
    user.setProperty ("upbFontSize", 0, nullptr);
    user.setProperty ("ParameterDisplayTimerLength", 2, nullptr);
    user.setProperty ("AllowTailOffOnTransportStop", true, nullptr);
    user.setProperty ("modWheelSensitivity", 0, nullptr);
    user.setProperty ("KeyboardMIDIRange", 0, nullptr);
    user.setProperty ("ElastiqueAlgorithm", 1, nullptr);
    return std::make_shared<juce::ValueTree> (user.createCopy());
}

std::shared_ptr<juce::ValueTree> Lyrn2AudioProcessor::loadUserSettings()
{
    return setDefaultUserSettings();
}

void Lyrn2AudioProcessor::saveUserSettings() {}

//==============================================================================
void Lyrn2AudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    saveUserSettings();

    juce::ValueTree state ("STATE");
    const auto metadata = patchManager.getCurrentMetadata();

    if (metadata.isValid())
        state.appendChild (metadata.createCopy(), nullptr);

    state.appendChild (patchManager.getParameterData(), nullptr);
    state.appendChild (perInstanceSettings, nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);

    state.removeChild (perInstanceSettings, nullptr);
}

void Lyrn2AudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName ("STATE"))
        return;

    const auto stateTree = juce::ValueTree::fromXml (*xml);

    if (! stateTree.isValid())
        return;

    if (auto* storedXml = xml->getChildByName ("PerInstanceSettings"))
    {
        const auto stored = juce::ValueTree::fromXml (*storedXml);

        auto restore = [weakThis = juce::WeakReference<Lyrn2AudioProcessor> (this), stored]
        {
            if (weakThis == nullptr)
                return;

            auto& live = weakThis->perInstanceSettings;

            for (int i = live.getNumProperties(); --i >= 0;)
            {
                const auto name = live.getPropertyName (i);

                if (! stored.hasProperty (name))
                    live.removeProperty (name, nullptr);
            }

            for (int i = 0; i < stored.getNumProperties(); ++i)
            {
                const auto name = stored.getPropertyName (i);
                live.setProperty (name, stored[name], nullptr);
            }
        };

        auto* mm = juce::MessageManager::getInstanceWithoutCreating();

        if (mm != nullptr && (mm->isThisTheMessageThread() || mm->currentThreadHasLockedMessageManager()))
            restore();
        else if (mm != nullptr)
            juce::MessageManager::callAsync (restore);
    }

    patchManager.applyPatch (stateTree);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Lyrn2AudioProcessor();
}
