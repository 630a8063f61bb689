// Every parameter bound both ways through the editor the host shows: a row
// per parameter names its control's box and how the control shows a value.
// Host values set off the message thread reach the control; a drag or click
// on the control is one gesture and one undo step, and in link mode one
// control writes both layers. The table must name every parameter of the
// instrument, and every bound control a parameter of it.

#include "core/LayerParameterIDs.h"
#include "editor/LayoutBoxes.h"
#include "editor/Lyrn2_KeyboardRangeSlider.h"
#include "editor/Lyrn2_Button.h"
#include "editor/Lyrn2_Layer_Button.h"
#include "editor/Lyrn2_Layer_Slider.h"
#include "editor/Lyrn2_PluginFooterComponent.h"
#include "editor/Lyrn2_Slider.h"
#include "tests/gui/support/EditorFixture.h"
#include "tests/gui/support/MissingAssets.h"
#include "tests/gui/support/MouseEvents.h"
#include "tests/gui/support/UndoableParameterTree.h"
#include "tests/support/GeneratedBanks.h"
#include "tests/support/MessagePump.h"

#include <map>
#include <set>
#include <thread>

// Named: the fixture below holds its types.
namespace bindingtest
{
enum class Shown
{
    value,   // a slider, knob or screen: its value in the parameter's units
    toggle,  // a button: on from the middle of the range up
    rangeBar // a keyboard range bar: its place over the note's key
};

enum class Act
{
    drag,     // up and to the right from the centre
    dragDown, // down and to the left (a slider turned upside down)
    click, // a press and release at the centre
    none   // shown only (a second control of a parameter)
};

// The footer's "Tuning" slider: bound, but never placed.
constexpr const char* footerTuning = "Footer.Tuning";

struct Row
{
    const char* id; // a layer parameter's suffix (both layers) or a parameter ID
    const char* box; // a box of the layout table, footerTuning, or none for the range bars
    Shown shown;
    Act act = Act::drag;
};

// clang-format off
const Row layerRows[] = {
    { "Tune",                  "Voice.Tune",                    Shown::value },
    { "Detune",                "Voice.Detune",                  Shown::value },
    { "Pan",                   "Voice.Pan",                     Shown::value },
    { "Level",                 "Voice.Level",                   Shown::value },
    { "PitchBendRange",        "Performance.BendRange",         Shown::value },
    { "LowNote",               nullptr,                         Shown::rangeBar },
    { "HighNote",              nullptr,                         Shown::rangeBar },
    { "LFORate",               "LFO.Rate",                      Shown::value },
    { "LFOAmount",             "LFO.Amount",                    Shown::value },
    { "LFOSync",               "LFO.Sync",                      Shown::toggle, Act::click },
    { "LFOShape",              "LFO.Shape",                     Shown::value },
    { "LFOTarget",             "LFO.Target",                    Shown::value },
    { "LFOFadeIn",             "LFO.FadeIn",                    Shown::value },
    { "LFOSmooth",             "LFO.Smooth",                    Shown::value },
    { "FilterType",            "Filter.Type",                   Shown::value,  Act::dragDown },
    { "FilterCutoff",          "Filter.Cutoff",                 Shown::value },
    { "FilterResonance",       "Filter.Resonance",              Shown::value },
    { "FilterMode",            "Filter.Mode",                   Shown::value,  Act::dragDown },
    { "FilterEnvelopeAmount",  "Filter.EnvelopeAmount",         Shown::value },
    { "FilterEnvelopeAttack",  "Filter.EnvelopeAttack",         Shown::value },
    { "FilterEnvelopeDecay",   "Filter.EnvelopeDecay",          Shown::value },
    { "FilterEnvelopeSustain", "Filter.EnvelopeSustain",        Shown::value },
    { "FilterEnvelopeRelease", "Filter.EnvelopeRelease",        Shown::value },
    { "FilterTracking",        "Filter.Tracking",               Shown::value },
    { "AmpEnvelopeAttack",     "AmpEnvelope.Attack",            Shown::value },
    { "AmpEnvelopeDecay",      "AmpEnvelope.Decay",             Shown::value },
    { "AmpEnvelopeSustain",    "AmpEnvelope.Sustain",           Shown::value },
    { "AmpEnvelopeRelease",    "AmpEnvelope.Release",           Shown::value },
    { "VelocityToVolume",      "Performance.VelocityToVolume",  Shown::value },
    { "VelocityToVCF",         "Performance.VelocityToVCF",     Shown::value },
    { "AftertouchToVCF",       "Performance.AftertouchToVCF",   Shown::value },
    { "AftertouchToBrake",     "Performance.AftertouchToBrake", Shown::value },
    { "WowSpeed",              "Voice.WowSpeed",                Shown::value },
    { "WowLevel",              "Voice.WowLevel",                Shown::value },
    { "FlutterSpeed",          "Voice.FlutterSpeed",            Shown::value },
    { "FlutterLevel",          "Voice.FlutterLevel",            Shown::value },
    { "Instability",           "Voice.Instability",             Shown::value },
    { "EQLowGain",             "EQ.LowGain",                    Shown::value },
    { "EQMidGain",             "EQ.MidGain",                    Shown::value },
    { "EQHighGain",            "EQ.HighGain",                   Shown::value },
    { "EQLowCrossover",        "EQ.LowCrossover",               Shown::value },
    { "EQHighCrossover",       "EQ.HighCrossover",              Shown::value },
};

const Row globalRows[] = {
    { "MasterTune",            "Control.MasterTune",            Shown::value },
    { "MasterTune",            footerTuning,                    Shown::value },
    { "MasterBalance",         "Control.MasterBalance",         Shown::value },
    { "MasterGain",            "Control.MasterGain",            Shown::value },
    { "LayerAFXState",         "Main.LayerAFX",                 Shown::toggle, Act::click },
    { "LayerBFXState",         "Main.LayerBFX",                 Shown::toggle, Act::click },
    { "Width",                 "Main.Width",                    Shown::toggle, Act::click },
    { "Width",                 "Main.WidthOff",                 Shown::toggle, Act::none },
    { "Width",                 "Main.WidthOn",                  Shown::toggle, Act::none },
    { "PhaserRate",            "Phaser.Rate",                   Shown::value },
    { "PhaserSync",            "Phaser.Sync",                   Shown::toggle, Act::click },
    { "PhaserDepth",           "Phaser.Depth",                  Shown::value },
    { "PhaserCentreFreq",      "Phaser.CentreFreq",             Shown::value },
    { "PhaserRes",             "Phaser.Resonance",              Shown::value },
    { "PhaserMode",            "Phaser.Mode",                   Shown::value,  Act::click },
    { "PhaserMix",             "Phaser.Mix",                    Shown::value },
    { "PhaserState",           "Phaser.LED",                    Shown::toggle, Act::click },
    { "ChorusRate",            "Chorus.Rate",                   Shown::value },
    { "ChorusDepth",           "Chorus.Depth",                  Shown::value },
    { "ChorusMode",            "Chorus.Mode",                   Shown::value },
    { "ChorusMix",             "Chorus.Mix",                    Shown::value },
    { "ChorusState",           "Chorus.LED",                    Shown::toggle, Act::click },
    { "EnsembleVoices",        "Ensemble.Voices",               Shown::value },
    { "EnsembleDetune",        "Ensemble.Detune",               Shown::value },
    { "EnsembleMix",           "Ensemble.Mix",                  Shown::value },
    { "EnsembleTone",          "Ensemble.Tone",                 Shown::value },
    { "EnsembleType",          "Ensemble.Type",                 Shown::toggle, Act::click },
    { "EnsembleState",         "Ensemble.LED",                  Shown::toggle, Act::click },
    { "ReverbPredelay",        "Reverb.Predelay",               Shown::value },
    { "ReverbSize",            "Reverb.Size",                   Shown::value },
    { "ReverbDecay",           "Reverb.Decay",                  Shown::value },
    { "ReverbModFrequency",    "Reverb.ModFrequency",           Shown::value },
    { "ReverbModDepth",        "Reverb.ModDepth",               Shown::value },
    { "ReverbDamping",         "Reverb.Damping",                Shown::value },
    { "ReverbMix",             "Reverb.Mix",                    Shown::value },
    { "ReverbState",           "Reverb.LED",                    Shown::toggle, Act::click },
};
// clang-format on

/** A bound control of the editor and the parameters it is bound to (a layer
    control: A's and B's). */
struct Binding
{
    juce::Component* control;
    juce::StringArray ids;
};

/** Every control of the GUI bound to a parameter, found by its kind. */
std::vector<Binding> findBindings (juce::Component& gui)
{
    std::vector<Binding> found;
    std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
    {
        if (auto* s = dynamic_cast<Lyrn2_Layer_Slider*> (&c); s != nullptr && s->getAttachment() != nullptr)
            found.push_back ({ &c, { s->getAttachment()->getModel().getParameter (0).getParameterID(),
                                     s->getAttachment()->getModel().getParameter (1).getParameterID() } });
        else if (auto* b = dynamic_cast<Lyrn2_Layer_Button*> (&c); b != nullptr && b->getAttachment() != nullptr)
            found.push_back ({ &c, { b->getAttachment()->getModel().getParameter (0).getParameterID(),
                                     b->getAttachment()->getModel().getParameter (1).getParameterID() } });
        else if (auto* g = dynamic_cast<Lyrn2_Slider*> (&c))
            found.push_back ({ &c, { g->getAttachment() != nullptr ? g->getAttachment()->getParameter().getParameterID()
                                                                   : "unbound " + g->getParameterID() } });
        else if (auto* gb = dynamic_cast<Lyrn2_Button*> (&c); gb != nullptr && gb->getAttachment() != nullptr)
            found.push_back ({ &c, { gb->getAttachment()->getParameter().getParameterID() } });
        else if (dynamic_cast<Lyrn2_KeyboardRangeSlider*> (&c) != nullptr)
            found.push_back ({ &c, { layerParameterIDs (0, LayerParam::LowNote), layerParameterIDs (1, LayerParam::LowNote),
                                     layerParameterIDs (0, LayerParam::HighNote), layerParameterIDs (1, LayerParam::HighNote) } });

        for (auto* child : c.getChildren())
            walk (*child);
    };
    walk (gui);
    return found;
}

/** A parameter's value in its own units. */
float valueOf (juce::RangedAudioParameter& p) { return p.convertFrom0to1 (p.getValue()); }
} // namespace bindingtest

using namespace bindingtest;

struct ParameterBinding : lyrntest::EditorFixture
{
    void SetUp() override
    {
        lyrntest::GeneratedBanks::install();
        editor = openEditor();
        bindings = findBindings (guiOf (*editor));

        auto& footer = editor->getContainer().getFrame().getFooter();
        if (auto* tuning = footer.getTuningAttachment())
            bindings.push_back ({ &footer.getTuningSlider(), { tuning->getParameter().getParameterID() } });
    }

    juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor->getValueTreeState().getParameter (id); }

    /** The row's control: the bound one whose centre lies in the row's box. */
    juce::Component* controlFor (const juce::String& id, const char* box)
    {
        auto& gui = guiOf (*editor);

        for (auto& b : bindings)
        {
            if (! b.ids.contains (id))
                continue;

            if (box == nullptr)
                return b.control;

            const bool inFooter = b.control == &editor->getContainer().getFrame().getFooter().getTuningSlider();
            if (inFooter != (juce::String (box) == footerTuning))
                continue;
            if (inFooter)
                return b.control;

            const auto centre = gui.getLocalArea (b.control, b.control->getLocalBounds()).getCentre();
            const auto& r = LayoutBoxes::get (box);

            if (juce::Rectangle<int> (r.x, r.y, r.w, r.h).contains (centre))
                return b.control;
        }

        return nullptr;
    }

    Lyrn2_KeyboardRangeSlider* rangeSlider()
    {
        for (auto& b : bindings)
            if (auto* r = dynamic_cast<Lyrn2_KeyboardRangeSlider*> (b.control))
                return r;
        return nullptr;
    }

    /** What the control shows of the parameter matches its value. */
    bool shows (juce::Component& control, Shown shown, juce::RangedAudioParameter& p)
    {
        switch (shown)
        {
            case Shown::value:
            {
                auto& slider = dynamic_cast<juce::Slider&> (control);
                const auto& range = p.getNormalisableRange();
                return std::abs (slider.getValue() - valueOf (p)) <= 1.0e-3 * (range.end - range.start);
            }
            case Shown::toggle:
                return dynamic_cast<juce::Button&> (control).getToggleState() == (p.getValue() >= 0.5f);
            case Shown::rangeBar:
            {
                auto& range = dynamic_cast<Lyrn2_KeyboardRangeSlider&> (control);
                const bool low = p.getParameterID().endsWith ("LowNote");
                const int layer = p.getParameterID() == layerParameterIDs (1, low ? LayerParam::LowNote : LayerParam::HighNote) ? 1 : 0;
                const auto bar = range.getBar (low ? (layer == 0 ? Lyrn2_KeyboardRangeSlider::lowA : Lyrn2_KeyboardRangeSlider::lowB)
                                                   : (layer == 0 ? Lyrn2_KeyboardRangeSlider::highA : Lyrn2_KeyboardRangeSlider::highB));
                const auto note = juce::roundToInt (valueOf (p));
                return std::abs (bar.getCentreX() - (low ? range.lowBarCentre (note) : range.highBarCentre (note))) < 1.0f;
            }
        }
        return false;
    }

    /** A drag or click on the control, as the mouse does it. */
    void act (juce::Component& control, Act action, Shown shown, bool highBar)
    {
        auto from = control.getLocalBounds().getCentre().toFloat();
        auto by = action == Act::dragDown ? juce::Point<float> (-60.0f, 60.0f) : juce::Point<float> (60.0f, -60.0f);

        // Layer A's bar, dragged along the keys.
        if (shown == Shown::rangeBar)
        {
            auto& range = dynamic_cast<Lyrn2_KeyboardRangeSlider&> (control);
            from = range.getBar (highBar ? Lyrn2_KeyboardRangeSlider::highA : Lyrn2_KeyboardRangeSlider::lowA).getCentre();
            by = { 60.0f, 0.0f };
        }

        // A button clicks only under the real mouse: its own click, as the mouse would give it.
        if (auto* button = dynamic_cast<juce::Button*> (&control); button != nullptr && action == Act::click)
        {
            button->triggerClick();
            lyrntest::pumpMessages();
            return;
        }

        const bool dragged = action == Act::drag || action == Act::dragDown;
        const auto to = dragged ? from + by : from;
        control.mouseDown (lyrntest::mouseEvent (control, from));

        if (dragged)
            for (int step = 1; step <= 6; ++step)
                control.mouseDrag (lyrntest::mouseEvent (control, from + (to - from) * (step / 6.0f),
                                                         juce::ModifierKeys::leftButtonModifier, from));

        control.mouseUp (lyrntest::mouseEvent (control, to, {}, from));
        lyrntest::pumpMessages();
    }

    /** Every row, the layer rows once per layer. */
    std::vector<std::pair<Row, juce::StringArray>> expandedRows()
    {
        std::vector<std::pair<Row, juce::StringArray>> rows;
        for (const auto& row : layerRows)
        {
            juce::StringArray ids;
            for (int i = 0; i < LayerParam::numLayerParameters; ++i)
                if (juce::String (getLayerParameterSuffix (i)) == row.id)
                    ids = { layerParameterIDs (0, i), layerParameterIDs (1, i) };
            EXPECT_EQ (ids.size(), 2) << row.id;
            rows.push_back ({ row, ids });
        }
        for (const auto& row : globalRows)
            rows.push_back ({ row, { row.id } });
        return rows;
    }

    std::unique_ptr<Lyrn2AudioProcessorEditor> editor;
    std::vector<Binding> bindings;
};

// The table and the editor against the instrument's parameters: each
// parameter has a row and a bound control, each bound control a parameter,
// and each row's control sits in its box.
TEST_F (ParameterBinding, EveryParameterHasARowAndAControlAndEveryControlAParameter)
{
    std::set<juce::String> inTable, bound;

    for (const auto& [row, ids] : expandedRows())
    {
        SCOPED_TRACE (row.id);
        for (const auto& id : ids)
        {
            inTable.insert (id);
            EXPECT_NE (processor->getValueTreeState().getParameter (id), nullptr) << "no parameter " << id;
            EXPECT_NE (controlFor (id, row.box), nullptr) << id << ": no control at " << (row.box != nullptr ? row.box : "the range bars");
        }
    }

    for (const auto& b : bindings)
    {
        for (const auto& id : b.ids)
        {
            EXPECT_NE (processor->getValueTreeState().getParameter (id), nullptr) << "a control names no parameter: " << id;
            bound.insert (id);
        }
    }

    juce::StringArray withoutRow, withoutControl;

    for (auto* p : processor->getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter&> (*p).getParameterID();
        if (inTable.count (id) == 0) withoutRow.add (id);
        if (bound.count (id) == 0) withoutControl.add (id);
    }

    EXPECT_TRUE (withoutRow.isEmpty()) << "parameters without a row: " << withoutRow.joinIntoString (", ");
    EXPECT_TRUE (withoutControl.isEmpty()) << "parameters without a control: " << withoutControl.joinIntoString (", ");
    EXPECT_EQ ((int) inTable.size(), processor->getParameters().size());
    std::printf ("%d parameters, %d in the table, %d bound\n", processor->getParameters().size(), (int) inTable.size(), (int) bound.size());
}

// The host sets 0, the default and 1 (normalised) from another thread, all
// parameters at once; once the messages are through, every control shows
// its parameter's value. Layer parameters show through their one control,
// A in edit mode 0 and B in edit mode 1.
TEST_F (ParameterBinding, HostValuesReachTheirControls)
{
    struct Shows
    {
        juce::Component* control;
        Shown shown;
        juce::RangedAudioParameter* parameter;
    };

    for (int mode : { 0, 1 })
    {
        SCOPED_TRACE ("edit mode " + juce::String (mode));
        settings().setProperty ("EDIT_MODE", mode, nullptr);
        lyrntest::pumpMessages();
        std::vector<Shows> checks;

        for (const auto& [row, ids] : expandedRows())
        {
            if (mode == 1 && ids.size() == 1)
                continue;

            const auto& id = ids[ids.size() == 2 ? mode : 0];
            auto* control = controlFor (id, row.box);
            ASSERT_NE (control, nullptr) << id;
            checks.push_back ({ control, row.shown, &parameter (id) });
        }

        for (auto which : { "0", "the default", "1" })
        {
            SCOPED_TRACE (which);
            std::thread host ([&]
            {
                for (auto& c : checks)
                    c.parameter->setValueNotifyingHost (which[0] == '0' ? 0.0f : which[0] == '1' ? 1.0f : c.parameter->getDefaultValue());
            });
            host.join();

            juce::StringArray wrong;
            lyrntest::pumpUntil ([&]
            {
                wrong.clear();
                for (auto& c : checks)
                    if (! shows (*c.control, c.shown, *c.parameter))
                        wrong.addIfNotAlreadyThere (c.parameter->getParameterID());
                return wrong.isEmpty();
            });

            EXPECT_TRUE (wrong.isEmpty()) << "not shown: " << wrong.joinIntoString (", ");
        }
    }
}

// A layer slider tells the host it is held from the press to the release, on
// the layers the edit mode writes (A before B), whether it moved or not: touch
// automation holds the parameters meanwhile, and every value it sets lies
// within.
TEST_F (ParameterBinding, ALayerSliderHoldsItsGesturesFromPressToRelease)
{
    for (const auto& [row, ids] : expandedRows())
    {
        if (ids.size() != 2 || row.shown != Shown::value)
            continue;

        auto* control = controlFor (ids[0], row.box);
        ASSERT_NE (control, nullptr) << row.id;
        auto& a = parameter (ids[0]);
        auto& b = parameter (ids[1]);

        // Offset mode and any mode but the two single-layer ones (-1 from a
        // damaged state, which writes nothing) hold both layers, as link mode does.
        for (int mode : { 0, 1, 2, 3, -1 })
        {
            settings().setProperty ("EDIT_MODE", mode, nullptr);
            const juce::String begins = mode == 0 ? "begin " + ids[0] : mode == 1 ? "begin " + ids[1] : "begin " + ids[0] + ", begin " + ids[1];
            const auto ends = begins.replace ("begin", "end");

            for (bool moved : { false, true })
            {
                SCOPED_TRACE (juce::String (row.id) + " in edit mode " + juce::String (mode) + (moved ? ", dragged" : ", pressed"));
                // One down from the bottom moves a slider turned upside down.
                const auto start = row.act == Act::dragDown ? 0.0f : 0.5f;
                for (auto* p : { &a, &b })
                    p->setValueNotifyingHost (start);
                lyrntest::pumpMessages();
                const auto beforeA = a.getValue(), beforeB = b.getValue();

                lyrntest::GestureRecorder gestures { &a, &b };
                if (moved)
                {
                    act (*control, row.act, row.shown, false);
                }
                else
                {
                    const auto centre = control->getLocalBounds().getCentre().toFloat();
                    control->mouseDown (lyrntest::mouseEvent (*control, centre));
                    control->mouseUp (lyrntest::mouseEvent (*control, centre, {}, centre));
                    lyrntest::pumpMessages();
                }

                // A slider that snaps to the mouse, or steps on a click, may set a value when pressed.
                const bool sets = (moved && mode >= 0) || a.getValue() != beforeA || b.getValue() != beforeB;
                EXPECT_EQ (gestures.order(), begins + (sets ? ", set, " : ", ") + ends);
            }
        }
    }

    settings().setProperty ("EDIT_MODE", 0, nullptr);
}

// A drag or click on a control is one gesture of each parameter it writes and
// one undo step (a linked click one per layer); edit mode 0 writes A only,
// link mode (2) both layers.
TEST_F (ParameterBinding, ADragOrClickIsOneGestureAndOneUndoStep)
{
    auto& undo = processor->getUndoManager();
    auto& tree = processor->getValueTreeState();

    for (const auto& [row, ids] : expandedRows())
    {
        if (row.act == Act::none)
            continue;

        for (int mode : ids.size() == 2 ? std::vector<int> { 0, 2 } : std::vector<int> { 0 })
        {
            SCOPED_TRACE (juce::String (row.id) + " in edit mode " + juce::String (mode));
            settings().setProperty ("EDIT_MODE", mode, nullptr);
            auto* control = controlFor (ids[0], row.box);
            if (control == nullptr)
            {
                ADD_FAILURE() << "no control";
                continue;
            }

            std::vector<juce::RangedAudioParameter*> params;
            std::vector<float> before;
            for (const auto& id : ids)
            {
                auto& p = parameter (id);
                // A drag from the middle moves any control, one down from the bottom;
                // a click toggles a switch that is off.
                p.setValueNotifyingHost (row.act == Act::click || row.act == Act::dragDown ? 0.0f
                                         : row.shown != Shown::rangeBar ? 0.5f
                                         : juce::String (row.id) == "LowNote" ? 0.25f : 0.75f);
                params.push_back (&p);
                before.push_back (p.getValue());
            }

            lyrntest::pumpMessages();
            tree.copyState();
            undo.clearUndoHistory();
            lyrntest::GestureRecorder gestures { params[0], params.size() > 1 ? params[1] : params[0] };

            act (*control, row.act, row.shown, juce::String (row.id) == "HighNote");

            for (size_t i = 0; i < params.size(); ++i)
            {
                SCOPED_TRACE (params[i]->getParameterID());
                const bool written = i == 0 || mode == 2;
                const auto& counts = gestures.of (*params[i]);
                EXPECT_EQ (params[i]->getValue() != before[i], written);
                EXPECT_EQ (counts.begun, written ? 1 : 0);
                EXPECT_TRUE (counts.balanced());
            }

            tree.copyState();
            int steps = 0;
            while (undo.canUndo() && steps < 10)
            {
                undo.undo();
                ++steps;
            }
            // A linked click writes each layer as a step of its own (B is undone first).
            EXPECT_EQ (steps, row.act == Act::click && mode == 2 ? 2 : 1);
            tree.copyState();

            for (size_t i = 0; i < params.size(); ++i)
                EXPECT_EQ (params[i]->getValue(), before[i]) << params[i]->getParameterID() << " after the undo";
        }
    }

    settings().setProperty ("EDIT_MODE", 0, nullptr);
}
