// Linked into each plug-in module as an object file of its own, so that the
// registration below runs when the host loads the module.

#include "core/EditorFactory.h"
#include "editor/Lyrn2AudioProcessorEditor.h"

namespace
{
const EditorFactory::Registration editorRegistration { &Lyrn2AudioProcessorEditor::create };
}
