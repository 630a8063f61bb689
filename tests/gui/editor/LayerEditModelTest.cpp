// The edit, link and offset rules of a layer control, without components:
// what a move or click writes to layers A and B, the undo steps it leaves and
// the gestures the host sees.

#include "editor/LayerEditModel.h"
#include "tests/gui/support/UndoableParameterTree.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// Each case gets a fresh fixture, so its rows do not depend on order, unlike the layer control
// tests where each row starts from the one before.
struct LayerPair : lyrntest::UndoableParameterTree
{
    // A at 0.2 and B at 0.5: offset mode keeps B 0.3 above A.
    LayerPair()
    {
        set ("LevelA", 0.2f);
        set ("LevelB", 0.5f);
        // History starts only after both levels are set, so the setup is no undo step and undoing
        // everything returns A to 0.2 and B to 0.5.
        startHistory();
    }
};
} // namespace

TEST (LayerEditModel, EachModeWritesItsLayersWithOneUndoStepAndBalancedGesturesPerEdit)
{
    using Action = std::function<void (LayerEditModel&)>;
    // A bare move happens outside any drag, so the model must open and close its own gestures for
    // it.
    const auto move = [] (float v) -> Action { return [v] (LayerEditModel& m) { m.move (v); }; };
    const auto drag = [] (std::initializer_list<float> list) -> Action
    {
        // The list is copied into a vector because an initializer_list's backing array dies with
        // the full expression, and the action runs later.
        return [values = std::vector<float> (list)] (LayerEditModel& m)
        {
            m.beginDrag();
            for (auto v : values)
                m.move (v);
            m.endDrag();
        };
    };

    struct Case
    {
        const char* what;
        int mode;
        Action action;
        float a, b;
        // undoSteps is what undoAll reports, and gesturesA and gesturesB count begun gestures on
        // each layer.
        int undoSteps, gesturesA, gesturesB;
    };

    // Offset rows start from a distance of 0.3. A move to 0.4 gives B 0.7, a move to 0.9 clips B
    // at 1.0, and 0.0 gives B 0.3. The drag down from 0.9 to 0.4 gets 0.7 back, because the
    // distance is not remeasured after clipping. A mode that writes nothing still holds both
    // layers in a drag but leaves no undo step.
    const Case cases[] = {
        { "layer A: a move writes A",                0, move (0.6f),                  0.6f, 0.5f, 1, 1, 0 },
        { "layer B: a move writes B",                1, move (0.6f),                  0.2f, 0.6f, 1, 0, 1 },
        { "link: a move writes both",                2, move (0.6f),                  0.6f, 0.6f, 1, 1, 1 },
        { "link: a drag is one step, one gesture each", 2, drag ({ 0.3f, 0.35f, 0.4f }), 0.4f, 0.4f, 1, 1, 1 },
        { "offset: B keeps its distance",            3, move (0.4f),                  0.4f, 0.7f, 1, 1, 1 },
        { "offset: B clips at the top",              3, move (0.9f),                  0.9f, 1.0f, 1, 1, 1 },
        { "offset: back down, the distance returns", 3, drag ({ 0.9f, 0.4f }),        0.4f, 0.7f, 1, 1, 1 },
        { "offset: B clips at the bottom",           3, move (0.0f),                  0.0f, 0.3f, 1, 1, 1 },
        { "no mode yet writes nothing but holds both", -1, drag ({ 0.6f }),           0.2f, 0.5f, 0, 1, 1 },
        { "a damaged mode writes nothing but holds both", 7, drag ({ 0.6f }),           0.2f, 0.5f, 0, 1, 1 },
        { "a damaged mode's move outside a drag sends nothing", 7, move (0.6f),         0.2f, 0.5f, 0, 0, 0 },
        { "a drag that changes nothing holds A, with no step", 0, drag ({ 0.2f, 0.2f }), 0.2f, 0.5f, 0, 1, 0 },
        { "link: a press that changes nothing holds both",     2, drag ({}),             0.2f, 0.5f, 0, 1, 1 },
        { "layer B: a drag holds only B",                     1, drag ({ 0.2f }),        0.2f, 0.2f, 1, 0, 1 },
        { "offset: a drag holds both layers",                 3, drag ({ 0.7f, 0.8f }),  0.8f, 1.0f, 1, 1, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        LayerPair tree;
        auto& a = tree.parameter ("LevelA");
        auto& b = tree.parameter ("LevelB");
        // The recorder watches both parameters, so a gesture begun on the wrong layer shows up as
        // a count, and an unclosed gesture shows up as unbalanced.
        lyrntest::GestureRecorder gestures { &a, &b };

        auto model = LayerEditModel::create (tree.tree, "LevelA", "LevelB");
        // create returns null when either ID names no parameter, so the rest of the case would
        // dereference nothing.
        ASSERT_NE (model, nullptr);
        model->setEditMode (c.mode);
        c.action (*model);

        EXPECT_NEAR (tree.get ("LevelA"), c.a, 1.0e-5f);
        EXPECT_NEAR (tree.get ("LevelB"), c.b, 1.0e-5f);
        EXPECT_EQ (gestures.of (a).begun, c.gesturesA);
        EXPECT_EQ (gestures.of (b).begun, c.gesturesB);
        EXPECT_TRUE (gestures.of (a).balanced());
        EXPECT_TRUE (gestures.of (b).balanced());
        // Undo has to land back on the fixture's values, so a change recorded outside the counted
        // steps would fail the next two checks.
        EXPECT_EQ (tree.undoAll(), c.undoSteps);
        EXPECT_NEAR (tree.get ("LevelA"), 0.2f, 1.0e-5f) << "undo restores A";
        EXPECT_NEAR (tree.get ("LevelB"), 0.5f, 1.0e-5f) << "undo restores B";
    }
}

// Offset mode measures the distance when it is entered, not at every move.
TEST (LayerEditModel, OffsetModeKeepsTheDistanceItWasEnteredWith)
{
    LayerPair tree;
    auto model = LayerEditModel::create (tree.tree, "LevelA", "LevelB");
    model->setEditMode (3);
    // A becomes 0.9 and B would be 1.2 but clips at 1.0. The next move to 0.4 gives B 0.7, so the
    // 0.3 measured on entering is kept, not the 0.1 left after clipping.
    model->move (0.9f); // B clipped at 1.0: the distance is now 0.1
    model->move (0.4f);
    EXPECT_NEAR (tree.get ("LevelB"), 0.7f, 1.0e-5f);

    // Now A is 0.4 and B is 0.7, so the new distance is 0.3 and a move to 0.6 gives B 0.9.
    model->setEditMode (3); // entered again: the distance is what it is now
    model->move (0.6f);
    EXPECT_NEAR (tree.get ("LevelB"), 0.9f, 1.0e-5f);
}

// A click writes each layer as a gesture and an undo step of its own, so
// Undo after a linked click restores B first and A with the next.
TEST (LayerEditModel, ALinkedClickTakesTwoUndoStepsBFirst)
{
    struct Case
    {
        int mode;
        float a, b;
        int steps;
    };

    // The damaged mode 7 writes nothing and leaves no step. Offset mode clicks like link mode and
    // writes both layers as separate steps.
    for (const auto& c : { Case { 0, 1, 0, 1 }, Case { 1, 0, 1, 1 }, Case { 2, 1, 1, 2 }, Case { 3, 1, 1, 2 }, Case { 7, 0, 0, 0 } })
    {
        SCOPED_TRACE (c.mode);
        LayerPair tree;
        auto& a = tree.parameter ("SyncA");
        auto& b = tree.parameter ("SyncB");
        lyrntest::GestureRecorder gestures { &a, &b };
        auto model = LayerEditModel::create (tree.tree, "SyncA", "SyncB");
        model->setEditMode (c.mode);

        // click reports whether anything was written, which is true exactly for the edit modes.
        EXPECT_EQ (model->click (true), LayerEditModel::isEditMode (c.mode));
        EXPECT_EQ (tree.get ("SyncA"), c.a);
        EXPECT_EQ (tree.get ("SyncB"), c.b);
        // The expected layer value of 1 or 0 doubles as the number of gestures begun on that
        // layer.
        EXPECT_EQ (gestures.of (a).begun, (int) c.a);
        EXPECT_EQ (gestures.of (b).begun, (int) c.b);
        EXPECT_TRUE (gestures.of (a).balanced() && gestures.of (b).balanced());

        // Only two-step clicks can show the order. Redo puts B back so that undoAll still finds
        // both steps.
        if (c.steps == 2)
        {
            tree.undo.undo();
            EXPECT_EQ (tree.get ("SyncB"), 0.0f) << "the first undo restores B";
            EXPECT_EQ (tree.get ("SyncA"), 1.0f);
            tree.undo.redo();
        }

        EXPECT_EQ (tree.undoAll(), c.steps);
        EXPECT_EQ (tree.get ("SyncA") + tree.get ("SyncB"), 0.0f);
    }
}

TEST (LayerEditModel, ShowsTheEditedLayerAndKeepsTheLastFolderForADamagedMode)
{
    LayerPair tree;
    auto model = LayerEditModel::create (tree.tree, "LevelA", "LevelB");

    struct Case
    {
        int mode, shown, folder;
    };

    // In order: a damaged mode keeps the folder of the mode before it (mode 0's at first).
    for (const auto& c : { Case { 7, -1, 0 }, Case { 1, 1, 1 }, Case { 2, 0, 2 }, Case { -3, -1, 2 }, Case { 3, 0, 3 }, Case { 0, 0, 0 } })
    {
        SCOPED_TRACE (c.mode);
        model->setEditMode (c.mode);
        EXPECT_EQ (model->getShownLayer(), c.shown);
        EXPECT_EQ (model->getImageMode(), c.folder);
        // With no shown layer there is no shown parameter, rather than one of the two layers.
        EXPECT_EQ (model->getShownParameter(), c.shown < 0 ? nullptr : &model->getParameter (c.shown));
    }
}

TEST (LayerEditModel, AnUnknownParameterGivesNoModel)
{
    LayerPair tree;
    // An ID that names no parameter, or an empty one, on either side gives no model.
    EXPECT_EQ (LayerEditModel::create (tree.tree, "LevelA", "NoSuchLevel"), nullptr);
    EXPECT_EQ (LayerEditModel::create (tree.tree, "", "LevelB"), nullptr);
}
