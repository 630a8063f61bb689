/*
 * Drives the header read-out on top of the shared Parameter_Display. It listens to every parameter
 * in the tree, the patch manager, the current patch tree and both settings trees. A parameter
 * change reaches handleAsyncUpdate, which shows the value with its unit for holdTime ms, and the
 * base timer's timerCallback then returns to the patch name. A patch load, or a new "metadata"
 * child, sets the shared busy flag through suppressWhilePatchApplies, and patchSettleTimer clears
 * that flag later. attachListeners and detachListeners are a pair, and the destructor runs
 * detachListeners.
 */
#include "editor/Lyrn2_Parameter_Display.h"

#include "core/LayerParameterIDs.h"
#include "core/Lyrn2AudioProcessor.h"
#include "core/NumberText.h"
#include "editor/InstanceSettingsKeys.h"
#include "gui_lib/ParameterWriter.h"

#include <charconv>
#include <cmath>

namespace
{
// A user-settings key whose stored index picks the hold time; it is read at construction and
// followed in valueTreePropertyChanged.
const juce::Identifier readOutTimerLengthId ("ParameterDisplayTimerLength");
// Type of the child whose arrival under the listened patch tree marks a new patch being applied.
const juce::Identifier readOutMetadataType ("metadata");
const juce::String readOutWelcome ("Welcome to Lyrn IV");
const juce::String readOutQuickSaved ("Patch Quick Saved");

// Casts the tree's owning processor to the instrument's type, so the member initialisers can reach
// its settings, patch manager and undo manager.
Lyrn2AudioProcessor& readOutProcessorOf (juce::AudioProcessorValueTreeState& parameters)
{
    // The editor's parameter tree always belongs to the instrument's processor.
    auto* processor = dynamic_cast<Lyrn2AudioProcessor*> (&parameters.processor);
    jassert (processor != nullptr);
    return *processor;
}
} // namespace

// Members are initialised in their declared order, and each settings member reads from processor,
// which is declared first.
Lyrn2_Parameter_Display::Lyrn2_Parameter_Display (juce::AudioProcessorValueTreeState& parameters)
    : Parameter_Display (parameters),
      processor (readOutProcessorOf (parameters)),
      perInstanceSettings (processor.getPerInstanceSettings()),
      userSettings (processor.getUserSettings()),
      patchManager (processor.getPatchManager()),
      undoManager (parameters.undoManager)
{
    // With no stored key the default index 2 applies, giving (2 + 2) × 1000 = 4000 ms.
    holdTime = holdTimeForChoice (userSettings->getProperty (readOutTimerLengthId, 2));
    attachListeners();
    showIdleText();
    nameLabel.addMouseListener (this, false);
    valueLabel.onEdit = [this] { applyTypedValue(); };

    // The callback returns false while an undo or redo is running, and true only after busy has
    // been cleared.
    patchSettleTimer.callback = [this]
    {
        if (undoManager != nullptr && undoManager->isPerformingUndoRedo())
            return false;

        // A save's "Patch Quick Saved" keeps its time.
        if (! isTimerRunning())
            showIdleText();

        busy.store (false);
        return true;
    };
}

// The settle timer stops first, so its callback, which touches the label and busy, cannot run
// during teardown.
Lyrn2_Parameter_Display::~Lyrn2_Parameter_Display()
{
    patchSettleTimer.stopTimer();
    nameLabel.removeMouseListener (this);
    detachListeners();
}

void Lyrn2_Parameter_Display::attachListeners()
{
    patchManager.addListener (this);
    listenToCurrentPatch();
    userSettings->addListener (this);
    perInstanceSettings.addListener (this);

    // Only "PARAM" children whose id resolves to a real parameter get a listener. Each such id is
    // recorded, so detachListeners removes exactly these.
    for (const auto& child : tree.state)
    {
        if (! child.hasType ("PARAM"))
            continue;

        const auto id = child["id"].toString();

        if (tree.getParameter (id) != nullptr)
        {
            tree.addParameterListener (id, this);
            listenedParameterIDs.add (id);
        }
    }
}

void Lyrn2_Parameter_Display::detachListeners()
{
    for (const auto& id : listenedParameterIDs)
        tree.removeParameterListener (id, this);

    listenedParameterIDs.clear();
    perInstanceSettings.removeListener (this);
    userSettings->removeListener (this);
    // Resetting to an invalid tree lets a later listenToCurrentPatch attach again, even when the
    // same patch is still current.
    listenedPatch.removeListener (this);
    listenedPatch = {};
    patchManager.removeListener (this);
}

void Lyrn2_Parameter_Display::listenToCurrentPatch()
{
    // The manager creates its patch tree on the first load.
    const auto current = patchManager.getCurrentPatch();

    // An unchanged tree returns early, so the listener is never added twice to one patch.
    if (current == listenedPatch)
        return;

    listenedPatch.removeListener (this);
    listenedPatch = current;
    listenedPatch.addListener (this);
}

// The patch name becomes the default text. When it is empty, the welcome text is written straight
// into the label inside a BusyScope over busy.
void Lyrn2_Parameter_Display::showIdleText()
{
    const auto name = patchManager.getCurrentPatchName();
    setDefaultText (name);

    if (name.isEmpty())
    {
        const BusyScope scope (busy);
        nameLabel.setText (readOutWelcome, juce::dontSendNotification);
    }

    nameLabel.setJustificationType (juce::Justification::centredLeft);
}

// For example, a stored 3 gives 5000 ms, and a stored 9 is clamped to 4, giving 6000 ms.
int Lyrn2_Parameter_Display::holdTimeForChoice (const juce::var& storedIndex)
{
    // A damaged props file may hold anything: the five choices are 0..4.
    return (juce::jlimit (0, 4, (int) storedIndex) + 2) * 1000;
}

// A linear search over the layer parameters. In mode 1, the layer A ID at index k returns the
// layer B ID at the same k; any other name or mode returns the name unchanged.
juce::String Lyrn2_Parameter_Display::parameterIDForControl (const juce::String& controlID, int editMode)
{
    if (editMode == 1)
        for (int index = 0; index < LayerParam::numLayerParameters; ++index)
            if (layerParameterIDs (0, index) == controlID)
                return layerParameterIDs (1, index);

    return controlID;
}

void Lyrn2_Parameter_Display::showSliderValue (juce::Slider& slider)
{
    const auto id = parameterIDForControl (slider.getName(), (int) perInstanceSettings[InstanceSettingsKeys::editMode]);

    // An unchanged ID means no layer mapping applies, so the base shows the control's own
    // parameter.
    if (id == slider.getName())
    {
        Parameter_Display::showSliderValue (slider);
        return;
    }

    // The control shows layer B's value in this mode; show B's own.
    if (auto* parameter = tree.getParameter (id); parameter != nullptr && ! busy.load())
        showCurrentValue (*parameter);
}

// Reads the parameter and value the base last recorded; nothing is shown when no parameter has
// been recorded.
void Lyrn2_Parameter_Display::handleAsyncUpdate()
{
    auto* parameter = latest->parameter.load();

    if (parameter == nullptr)
        return;

    auto text = getValueText (*parameter, latest->value.load());

    // For example, value text "50" with label "%" shows "50 %".
    if (const auto unit = parameter->getLabel(); unit.isNotEmpty())
        text << " " << unit;

    showValue (*parameter, text, holdTime);
}

// When the hold ends, the patch name returns and the timer stops, so isTimerRunning reports false
// again.
void Lyrn2_Parameter_Display::timerCallback()
{
    showIdleText();
    stopTimer();
}

// For example, "12 dB" drops its letters to "12", and from_chars reads 12 from the start of "12
// dB", so the text is accepted. "abc" leaves no number and is refused.
bool Lyrn2_Parameter_Display::isAcceptableTypedValue (const juce::String& text)
{
    const auto trimmed = text.trim();
    const auto number = corvane::parseNumber (trimmed.removeCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ").trim());

    if (! number.has_value() || ! std::isfinite (*number))
        return false;

    // The letters are gone from that test, so "1e999" passed it as 1999; the
    // parameter reads the number the text starts with, which must be finite.
    const auto* begin = trimmed.toRawUTF8();
    const auto* end = begin + trimmed.getNumBytesAsUTF8();

    // std::from_chars does not accept a leading '+', so it is skipped here, and "+3" reads as 3.
    if (begin != end && *begin == '+')
        ++begin;

    double leading = 0.0;
    const auto result = std::from_chars (begin, end, leading, std::chars_format::general);
    // "1e999" makes from_chars report result_out_of_range, so the text is refused.
    return result.ec != std::errc::result_out_of_range && std::isfinite (leading);
}

void Lyrn2_Parameter_Display::applyTypedValue()
{
    auto* parameter = getShownParameter();

    if (parameter == nullptr)
        return;

    const auto text = valueLabel.getText();

    // A locked effect's parameter refuses the value, and the host must not
    // hear one the parameter does not hold.
    if (isAcceptableTypedValue (text) && ! corvane::gui::ParameterWriter::isBlocked (*parameter))
    {
        // The begin/end gesture pair makes the host treat the typed value as one edit.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->getValueForText (text.trim()));
        parameter->endChangeGesture();
    }

    // The value the parameter holds now: the typed one, or the old one when
    // the text was refused or the parameter is locked.
    showCurrentValue (*parameter);
}

// Sets busy, drops any pending value update and ends a running hold, then restarts the 10 ms
// settle wait; each call starts that wait over.
void Lyrn2_Parameter_Display::suppressWhilePatchApplies()
{
    busy.store (true);
    dropPending();
    stopTimer();
    patchSettleTimer.startTimer (patchSettleMs);
}

void Lyrn2_Parameter_Display::patchAboutToLoad()
{
    suppressWhilePatchApplies();
}

void Lyrn2_Parameter_Display::patchLoaded()
{
    // A load may replace the patch tree, so the listener moves to the new tree before the name is
    // shown.
    listenToCurrentPatch();

    // A running hold, such as the quick-save message, keeps its text; timerCallback shows the name
    // when it ends.
    if (! isTimerRunning())
        showIdleText();
}

void Lyrn2_Parameter_Display::patchSaved()
{
    // The message replaces the default text for quickSavedMs (4000 ms), and timerCallback then
    // restores the patch name.
    setDefaultText (readOutQuickSaved);
    nameLabel.setJustificationType (juce::Justification::centredLeft);
    startTimer (quickSavedMs);
}

void Lyrn2_Parameter_Display::valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& property)
{
    // A new choice applies to the next value shown; a value already on screen keeps its old hold.
    if (property == readOutTimerLengthId)
        holdTime = holdTimeForChoice (changed[property]);
}

// The new patch's name becomes the default text at once, and the read-out then goes quiet as it
// does in patchAboutToLoad.
void Lyrn2_Parameter_Display::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    if (! child.hasType (readOutMetadataType))
        return;

    setDefaultText (child["name"].toString());
    suppressWhilePatchApplies();
}
