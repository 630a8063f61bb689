/*
 * Builds a TrueType font file in memory from the glyphs, character map and vertical metrics a test
 * sets, for checking a font reader against outlines a real face lacks. build() first encodes each
 * glyph into glyf, recording long loca offsets and each glyph's left bearing from its points. It
 * then writes head, hhea, maxp, hmtx, loca, cmap and name, sorts all tables by tag, and writes the
 * table directory followed by the table data, each padded to four bytes. build() only reads the
 * fields, so it can be called again after they change.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <map>
#include <vector>

namespace lyrntest
{
/** A small TrueType font made in memory: the tables a reader needs (head,
    hhea, maxp, hmtx, loca, glyf, cmap, name), simple glyphs with on- and
    off-curve points and composite glyphs with any component flags, so that
    a test can hold a reader against cases a real face does not have. */
struct TinyTrueTypeFont
{
    struct Point
    {
        int x, y;
        bool onCurve = true;
    };

    // Component flags, as the glyph table spells them.
    enum : int
    {
        xyValues = 0x0002,
        useMyMetrics = 0x0200,
        scaledOffset = 0x0800
    };

    struct Component
    {
        int glyph;
        int flags = xyValues;
        int arg1 = 0, arg2 = 0;     // an offset, or two point numbers without xyValues
        // build() picks the scale flag from the size: 1 sets 0x0008, 2 sets 0x0040, 4 sets 0x0080;
        // each entry is written in 2.14 fixed point, so 0.5 becomes 8192.
        std::vector<double> matrix; // none, one scale, x and y scales, or a 2 x 2 (xx, yx, xy, yy)
    };

    struct Glyph
    {
        std::vector<std::vector<Point>> contours;
        std::vector<Component> components; // a composite when not empty
        int advance = 600;
    };

    // A glyph's number is its index here, and the values of characters refer to these indices.
    std::vector<Glyph> glyphs; // glyph 0 is the missing-glyph box
    std::map<juce::juce_wchar, int> characters;
    int ascender = 800, descender = -200;

    juce::MemoryBlock build() const
    {
        struct Table
        {
            const char* tag;
            juce::MemoryOutputStream data;
        };

        std::vector<std::unique_ptr<Table>> tables;
        // Each table sits behind a unique_ptr, so the stream reference this returns stays valid
        // when the vector grows.
        auto table = [&tables] (const char* tag) -> juce::MemoryOutputStream&
        {
            tables.push_back (std::make_unique<Table>());
            tables.back()->tag = tag;
            return tables.back()->data;
        };

        // glyf and loca (long offsets)
        juce::MemoryOutputStream glyf;
        std::vector<uint32_t> offsets;
        std::vector<int> leftBearings;

        for (const auto& g : glyphs)
        {
            // The offset is recorded even for an empty glyph, which then starts where the next one
            // does and so has zero length in loca.
            offsets.push_back ((uint32_t) glyf.getDataSize());
            // Bounds come from contour points only, so a composite or empty glyph keeps 0, 0, 0, 0
            // and a left bearing of 0.
            int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
            bool first = true;

            for (const auto& c : g.contours)
                for (const auto& p : c)
                {
                    xMin = first ? p.x : std::min (xMin, p.x);
                    xMax = first ? p.x : std::max (xMax, p.x);
                    yMin = first ? p.y : std::min (yMin, p.y);
                    yMax = first ? p.y : std::max (yMax, p.y);
                    first = false;
                }

            leftBearings.push_back (xMin);

            if (g.contours.empty() && g.components.empty())
                continue;

            // -1 marks a composite glyph.
            short16 (glyf, g.components.empty() ? (int) g.contours.size() : -1);
            for (const auto v : { xMin, yMin, xMax, yMax })
                short16 (glyf, v);

            if (g.components.empty())
            {
                // Each contour's last point number, counted across contours: contours of 3 and 4
                // points give 2 and 6.
                int last = -1;
                for (const auto& c : g.contours)
                    short16 (glyf, last += (int) c.size());

                short16 (glyf, 0); // no instructions

                for (const auto& c : g.contours)
                    for (const auto& p : c)
                        glyf.writeByte ((char) (p.onCurve ? 1 : 0)); // long deltas, no repeats

                // All x deltas come first, then all y deltas, each taken from the previous point
                // across contour boundaries and starting from 0.
                for (const auto axis : { 0, 1 })
                {
                    int previous = 0;
                    for (const auto& c : g.contours)
                        for (const auto& p : c)
                        {
                            const auto v = axis == 0 ? p.x : p.y;
                            short16 (glyf, v - previous);
                            previous = v;
                        }
                }
            }
            else
            {
                for (size_t i = 0; i < g.components.size(); ++i)
                {
                    const auto& c = g.components[i];
                    // Bit 0x0020 is set on every component but the last, so a reader knows when to
                    // stop.
                    auto flags = c.flags | 0x0001; // word arguments
                    flags |= i + 1 < g.components.size() ? 0x0020 : 0;
                    flags |= c.matrix.size() == 1 ? 0x0008 : c.matrix.size() == 2 ? 0x0040 : c.matrix.size() == 4 ? 0x0080 : 0;
                    short16 (glyf, flags);
                    short16 (glyf, c.glyph);
                    short16 (glyf, c.arg1);
                    short16 (glyf, c.arg2);

                    for (const auto m : c.matrix)
                        short16 (glyf, (int) std::lround (m * 16384.0));
                }
            }

            // Padding keeps every glyph's start on a four-byte boundary.
            while (glyf.getDataSize() % 4 != 0)
                glyf.writeByte (0);
        }

        // This closing offset gives the last glyph its length, so loca holds one more entry than
        // there are glyphs.
        offsets.push_back ((uint32_t) glyf.getDataSize());

        auto& head = table ("head");
        // Version and revision, a zero checksum adjustment, the magic number, zero flags and 1000
        // units per em.
        long32 (head, 0x00010000);
        long32 (head, 0x00010000);
        long32 (head, 0);
        long32 (head, 0x5f0f3cf5);
        short16 (head, 0);
        short16 (head, 1000);
        for (int i = 0; i < 4; ++i)
            long32 (head, 0); // created, modified
        // The font's bounding box, as xMin, yMin, xMax, yMax.
        for (const auto v : { 0, descender, 1000, ascender })
            short16 (head, v);
        for (const auto v : { 0, 8, 2, 1, 0 }) // style, smallest size, direction, long offsets, glyph format
            short16 (head, v);

        auto& hhea = table ("hhea");
        long32 (hhea, 0x00010000);
        // The last value is the metric format; numberOfHMetrics then equals the glyph count, so
        // hmtx holds an advance and bearing pair for every glyph.
        for (const auto v : { ascender, descender, 0, 1000, 0, 0, 1000, 1, 0, 0, 0, 0, 0, 0, 0 })
            short16 (hhea, v);
        short16 (hhea, (int) glyphs.size());

        auto& maxp = table ("maxp");
        long32 (maxp, 0x00010000);
        short16 (maxp, (int) glyphs.size());
        for (const auto v : { 256, 32, 256, 32, 2, 0, 0, 0, 0, 64, 0, 8, 8 })
            short16 (maxp, v);

        auto& hmtx = table ("hmtx");
        for (size_t i = 0; i < glyphs.size(); ++i)
        {
            short16 (hmtx, glyphs[i].advance);
            short16 (hmtx, leftBearings[i]);
        }

        auto& loca = table ("loca");
        for (const auto o : offsets)
            long32 (loca, (int) o);

        table ("glyf").write (glyf.getData(), glyf.getDataSize());

        // cmap: one format 4 subtable, a segment per character and the closing one.
        auto& cmap = table ("cmap");
        const auto segments = (int) characters.size() + 1;
        // Version 0 and one encoding record (platform 3, encoding 1), whose subtable starts at
        // byte 12, right after the 4-byte header and the 8-byte record.
        short16 (cmap, 0);
        short16 (cmap, 1);
        short16 (cmap, 3);
        short16 (cmap, 1);
        long32 (cmap, 12);
        short16 (cmap, 4);
        // The length is the 14-byte header, the 2-byte pad and four arrays of 2 bytes per segment:
        // 16 + 8 * segments.
        short16 (cmap, 16 + 8 * segments);
        short16 (cmap, 0);
        short16 (cmap, 2 * segments);
        for (int i = 0; i < 3; ++i)
            short16 (cmap, 0); // search hints (unused)
        for (const auto& [c, g] : characters)
            short16 (cmap, (int) c);
        short16 (cmap, 0xffff);
        short16 (cmap, 0);
        for (const auto& [c, g] : characters)
            short16 (cmap, (int) c);
        short16 (cmap, 0xffff);
        // Each segment holds one character; mapping 'A' (65) to glyph 1 gives a delta of (1 - 65)
        // & 0xffff = 0xffc0.
        for (const auto& [c, g] : characters)
            short16 (cmap, (g - (int) c) & 0xffff);
        // The closing segment's delta of 1 maps 0xffff to (0xffff + 1) & 0xffff = 0, the missing
        // glyph.
        short16 (cmap, 1);
        for (int i = 0; i < segments; ++i)
            short16 (cmap, 0);

        auto& name = table ("name");
        const juce::String names[] = { "Tiny", "Regular" };
        short16 (name, 0);
        short16 (name, 2);
        // String storage starts after the 6-byte header and the two 12-byte records.
        short16 (name, 6 + 12 * 2);
        int at = 0;
        for (int i = 0; i < 2; ++i)
        {
            // Platform 3, encoding 1, language 0x409, name IDs 1 and 2, then the length in bytes
            // of the UTF-16 text and its offset in storage.
            for (const auto v : { 3, 1, 0x409, i + 1, 2 * names[i].length(), at })
                short16 (name, v);
            at += 2 * names[i].length();
        }
        for (const auto& n : names)
            for (const auto c : n)
                short16 (name, (int) c);

        std::sort (tables.begin(), tables.end(), [] (const auto& a, const auto& b) { return juce::String (a->tag) < juce::String (b->tag); });

        juce::MemoryOutputStream font;
        long32 (font, 0x00010000);
        short16 (font, (int) tables.size());
        // With the eight tables written here, searchRange 128 equals 16 * 8, so rangeShift is 0.
        for (const auto v : { 128, 3, (int) tables.size() * 16 - 128 })
            short16 (font, v);

        // Data starts after the 12-byte header and a 16-byte record per table: 140 bytes for eight
        // tables. Each later offset is rounded up to four, to match the padding below.
        auto offset = 12 + 16 * tables.size();
        for (const auto& t : tables)
        {
            font.write (t->tag, 4);
            long32 (font, 0);
            long32 (font, (int) offset);
            long32 (font, (int) t->data.getDataSize());
            offset += (t->data.getDataSize() + 3) & ~(size_t) 3;
        }

        for (const auto& t : tables)
        {
            font.write (t->data.getData(), t->data.getDataSize());
            while (font.getDataSize() % 4 != 0)
                font.writeByte (0);
        }

        return font.getMemoryBlock();
    }

private:
    // The value is cut to 16 bits, so -200 and 0xffff are both written as their two's-complement
    // bytes.
    static void short16 (juce::OutputStream& out, int v) { out.writeShortBigEndian ((short) (uint16_t) v); }
    static void long32 (juce::OutputStream& out, int v) { out.writeIntBigEndian (v); }
};
} // namespace lyrntest
