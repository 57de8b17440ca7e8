// The font engine: TrueType faces rendered with FreeType at pixel sizes, for the text calls.
//
// Faces. Every face name ("Tahoma", "System", the empty name and any other) is drawn with the
// Tahoma-compatible faces tahoma.ttf (weights below 600) and tahomabd.ttf (600 and above), found
// through font_files.h. When the bold file is missing the regular one is emboldened instead. A bold
// file whose letters have strokes no wider than the regular face's (some carry only the bold
// advances) keeps its advances and has its strokes widened by 7% of the em.
// Characters the face lacks (Chinese, for instance) come from the fallback face wqy-microhei.ttc
// at the same size, placed on the same baseline; characters neither has show the face's
// missing-character box.
//
// Sizes, as the platform reads a font's height:
//  - negative: the character height in pixels, which is the em size (-12 is 9 points at 96 dpi);
//  - positive: the cell height (ascent + descent); the em size is scaled down to fit it;
//  - zero: a default cell height of 12 pixels.
// Ascent and descent are the face's Windows ascent and descent scaled to the em size and rounded;
// their sum is the cell height and the line height of DrawText. Internal leading is the cell
// height less the em size; external leading is the face's extra line gap, if any.
//
// Rendering: anti-aliased grey-scale coverage for every quality but NONANTIALIASED_QUALITY, which
// renders monochrome (ClearType is drawn as grey-scale: no colour subpixels). Glyphs are always
// drawn from the outlines (the faces' embedded bitmaps are left out), fitted to the pixel grid
// vertically only, so that letters keep their designed widths, side bearings and weights; advance
// widths are the designed advances rounded to whole pixels, as a bitmap renderer lays them out,
// the same in every mode so that the quality never changes a layout. Every call that measures or
// draws text places its glyphs by this one rule. Text is laid out left to right, one glyph per
// character, with the face's pair kerning when it has any; no shaping.
//
// Missing files fail soft: the first time a file cannot be found or read, one line on standard
// error names it and the folders searched; a font without its face then has the metrics of its
// nominal size but every character measures zero and draws nothing.
//
// Faces, sized fonts and glyphs are cached for the life of the process (fonts per face file,
// em size, weight and rendering; glyphs per font and character), and so are the layouts of the
// texts last measured or drawn with each font (a bounded number of them), so repeating text is
// cheap. The
// caches are shared by every machine of the process and guarded by the engine's own mutex. Where
// a file was found (or that it was missing) is remembered per list of folders.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/gdi.h"

namespace platform::gdi {

enum class Rendering { AntiAliased, Monochrome };

/// A rendered glyph: coverage 0 (none) to 255 (full), rows from the top, placed relative to the
/// pen position on the baseline.
struct Glyph {
    int advance = 0; // pixels the pen moves on
    int left = 0;    // from the pen to the first column
    int top = 0;     // from the baseline up to the first row
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> coverage;
    unsigned index = 0;        // the glyph index in its face
    bool fromFallback = false; // drawn from the fallback face
};

struct FontMetrics {
    int height = 0; // cell height: ascent + descent
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int externalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
    int weight = FW_NORMAL;
};

/// What the engine needs of a LOGFONT.
struct FontRequest {
    std::u16string faceName;
    LONG height = 0;
    LONG weight = FW_NORMAL;
    Rendering rendering = Rendering::AntiAliased;

    static FontRequest fromLogFont(const LOGFONT& logFont);
};

/// One glyph of a laid-out run: its picture and its pen position from the run's start.
struct PlacedGlyph {
    const Glyph* glyph = nullptr;
    int x = 0;
};

struct TextRun {
    std::vector<PlacedGlyph> glyphs;
    int width = 0; // where the pen ends
};

class FreeTypeFace;
class FaceSize;

/// A face at one size, weight and rendering, with its glyph cache. Made by the engine.
class SizedFont {
  public:
    SizedFont(std::shared_ptr<FreeTypeFace> face, std::string fallbackFile, int emPx, bool syntheticBold,
              Rendering rendering, int reportedWeight, std::mutex& engineMutex);
    ~SizedFont();
    SizedFont(const SizedFont&) = delete;
    SizedFont& operator=(const SizedFont&) = delete;

    const FontMetrics& metrics() const { return m_metrics; }
    int emPx() const { return m_emPx; }
    Rendering rendering() const { return m_rendering; }
    /// False when the face file could not be loaded: text measures zero and draws nothing.
    bool hasFace() const { return m_face != nullptr; }

    /// Lays text out left to right. With dx, character i (a UTF-16 unit) advances by dx[i]
    /// instead of its own width. With tabStopPx > 0, a tab moves the pen to the next multiple
    /// of it and draws nothing.
    TextRun layout(std::u16string_view text, const int* dx = nullptr, int tabStopPx = 0);
    /// Widens the strokes of every glyph by `stroke` (1/64 pixels) inside its advance; for a bold
    /// face whose outlines are the regular ones. Called before the font is shared.
    void widenStrokes(long stroke) { m_widenedStroke = stroke; }
    /// The width of text as layout() would place it.
    int width(std::u16string_view text, int tabStopPx = 0);

  private:
    TextRun layoutLocked(std::u16string_view text, const int* dx, int tabStopPx);
    /// The run of text without a spacing array, laid out once and kept: programs draw and
    /// measure the same few texts on every paint.
    const TextRun& cachedRunLocked(std::u16string_view text, int tabStopPx);
    const Glyph& glyphLocked(char32_t character);
    int kerningLocked(const Glyph& left, const Glyph& right);
    void computeMetrics();

    std::shared_ptr<FreeTypeFace> m_face;
    std::unique_ptr<FaceSize> m_size;
    std::string m_fallbackFile;
    std::shared_ptr<FreeTypeFace> m_fallback;
    std::unique_ptr<FaceSize> m_fallbackSize;
    bool m_fallbackTried = false;
    int m_emPx;
    bool m_syntheticBold;
    long m_widenedStroke = 0;
    Rendering m_rendering;
    int m_weight;
    std::mutex& m_mutex;
    FontMetrics m_metrics;
    std::unordered_map<char32_t, Glyph> m_glyphs;
    // Laid-out runs by their tab stop (two units) followed by their text. Glyphs are never
    // removed, so the runs' glyph pointers stay good; the cache is emptied when it is full.
    std::unordered_map<std::u16string, TextRun> m_runs;
    std::u16string m_runKey; // the key of the run looked up last
    TextRun m_uncachedRun;   // the last run too long to keep, returned by reference like the others
};

/// The process's font engine.
class FontEngine {
  public:
    static FontEngine& instance();

    /// The sized font for a request; never null (a font without its face when the file is missing).
    std::shared_ptr<SizedFont> font(const FontRequest& request);

    FontEngine();
    ~FontEngine();
    FontEngine(const FontEngine&) = delete;
    FontEngine& operator=(const FontEngine&) = delete;

    struct Library;

  private:
    friend class SizedFont;
    /// The face of a file (searched in the font folders), opened once; null when missing.
    std::shared_ptr<FreeTypeFace> openFaceLocked(const std::string& fileName);
    void reportMissingLocked(const std::string& fileName, const std::string& why);

    std::shared_ptr<Library> m_library;
    std::mutex m_mutex;
    // Where each file was found, per list of folders, so that making a font touches no files.
    std::unordered_map<std::string, std::optional<std::filesystem::path>> m_paths;
    std::unordered_map<std::string, std::shared_ptr<FreeTypeFace>> m_faces;
    std::unordered_map<std::string, std::shared_ptr<SizedFont>> m_fonts;
    // The font each request was given, by the folder list and the parts of the request that choose
    // it, so that a program making the same font on every paint costs one look-up.
    std::unordered_map<std::string, std::shared_ptr<SizedFont>> m_requests;
    std::unordered_map<std::string, bool> m_reported;
};

} // namespace platform::gdi
