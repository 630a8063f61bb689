#include "core/CompressedValueTree.h"

namespace corvane
{
namespace
{
juce::CriticalSection& treeFileLock()
{
    static juce::CriticalSection lock;
    return lock;
}
} // namespace

juce::ValueTree loadCompressedValueTree (const juce::File& file)
{
    if (file == juce::File() || ! file.existsAsFile())
        return {};

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return {};

    juce::GZIPDecompressorInputStream unzipped (in);
    const auto tree = juce::ValueTree::readFromStream (unzipped);

    return tree.isValid() ? tree.createCopy() : juce::ValueTree();
}

bool saveCompressedValueTree (const juce::ValueTree& tree, const juce::File& file)
{
    if (file == juce::File())
        return false;

    const juce::ScopedLock guard (treeFileLock());

    if (! file.getParentDirectory().createDirectory())
        return false;

    juce::TemporaryFile temp (file);

    {
        juce::FileOutputStream out (temp.getFile(), 32768);

        if (! out.openedOk())
            return false;

        {
            juce::GZIPCompressorOutputStream zipped (out);
            tree.writeToStream (zipped);
            zipped.flush();
        }

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temp.overwriteTargetFileWithTemporary();
}
} // namespace corvane
