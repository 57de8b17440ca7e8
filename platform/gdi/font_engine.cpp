#include "gdi/font_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include "gdi/font_files.h"

namespace platform::gdi {

namespace {

constexpr const char* kRegularFile = "tahoma.ttf";
constexpr const char* kBoldFile = "tahomabd.ttf";
constexpr const char* kFallbackFile = "wqy-microhei.ttc";
constexpr int kDefaultCellHeightPx = 12;
constexpr int kBoldWeight = 600;
constexpr int kMaxEmPx = 1024;
constexpr int kMaxStepPx = 1 << 16;
constexpr int kMaxPenPx = 1 << 24;
// The runs a font keeps laid out (word wrapping measures many prefixes of a paragraph, so the
// cache starts again when full rather than growing), and the longest text it keeps.
constexpr std::size_t kMaxCachedRuns = 512;
constexpr std::size_t kMaxCachedRunUnits = 256;

// How much a bold face whose letters have the regular face's strokes is widened: seven hundredths
// of the em, which brings the regular stem of about a tenth of the em to a bold one.
constexpr int kWidenedStrokePercent = 7;

/// The width of the letter l in font units: the width of a face's vertical stroke.
long strokeUnits(FT_Face face) {
    if (FT_Load_Char(face, 'l', FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        return 0;
    }
    FT_BBox box{};
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    return box.xMax - box.xMin;
}

int roundedScale(long units, int emPx, int unitsPerEm) {
    return static_cast<int>(std::lround(static_cast<double>(units) * emPx / unitsPerEm));
}

std::string folderList() {
    std::string list;
    for (const std::filesystem::path& folder : fontFolders()) {
        list += (list.empty() ? "" : ":") + folder.string();
    }
    return list;
}

/// Names the folder list as the environment gives it now, without building it: a font request
/// is looked up by this on every CreateFontIndirect. Two spellings of one list are two keys,
/// which costs a second look-up of the same font, never a wrong one.
std::string folderKey() {
    const char* variable = std::getenv(kFontPathVariable);
    return variable ? std::string("=") + variable : std::string("default");
}

} // namespace

/// The FreeType library; every face keeps it alive, so faces may outlive the engine.
struct FontEngine::Library {
    FT_Library library = nullptr;
    Library() {
        if (FT_Init_FreeType(&library) != 0) {
            library = nullptr;
        }
    }
    ~Library() {
        if (library) {
            FT_Done_FreeType(library);
        }
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
};

/// An open face file.
class FreeTypeFace {
  public:
    FreeTypeFace(std::shared_ptr<FontEngine::Library> library, FT_Face face, std::string path)
        : m_library(std::move(library)), m_face(face), m_path(std::move(path)) {}
    ~FreeTypeFace() { FT_Done_Face(m_face); }
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;

    FT_Face face() const { return m_face; }
    const std::string& path() const { return m_path; }
    /// The Windows ascent and descent in font units (the hhea values when there is no OS/2 table).
    std::pair<long, long> winAscentDescent() const {
        if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(m_face, FT_SFNT_OS2));
            os2 && os2->usWinAscent + os2->usWinDescent > 0) {
            return {os2->usWinAscent, os2->usWinDescent};
        }
        return {m_face->ascender, -m_face->descender};
    }

  private:
    std::shared_ptr<FontEngine::Library> m_library;
    FT_Face m_face;
    std::string m_path;
};

/// One size of a face; faces are shared by the sizes made of them.
class FaceSize {
  public:
    FaceSize(FT_Face face, int emPx) : m_face(face) {
        if (FT_New_Size(face, &m_size) == 0) {
            FT_Activate_Size(m_size);
            if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(emPx)) != 0) {
                FT_Done_Size(m_size);
                m_size = nullptr;
            }
        }
    }
    ~FaceSize() {
        if (m_size) {
            FT_Done_Size(m_size);
        }
    }
    FaceSize(const FaceSize&) = delete;
    FaceSize& operator=(const FaceSize&) = delete;

    bool valid() const { return m_size != nullptr; }
    FT_Face activate() const {
        FT_Activate_Size(m_size);
        return m_face;
    }

  private:
    FT_Face m_face;
    FT_Size m_size = nullptr;
};

FontRequest FontRequest::fromLogFont(const LOGFONT& logFont) {
    FontRequest request;
    std::size_t length = 0;
    while (length < LF_FACESIZE && logFont.lfFaceName[length] != 0) {
        ++length;
    }
    request.faceName.assign(logFont.lfFaceName, length);
    request.height = logFont.lfHeight;
    request.weight = logFont.lfWeight;
    request.rendering =
        logFont.lfQuality == NONANTIALIASED_QUALITY ? Rendering::Monochrome : Rendering::AntiAliased;
    return request;
}

// --- SizedFont -------------------------------------------------------------------------------

SizedFont::SizedFont(std::shared_ptr<FreeTypeFace> face, std::string fallbackFile, int emPx,
                     bool syntheticBold, Rendering rendering, int reportedWeight, std::mutex& engineMutex)
    : m_face(std::move(face)), m_fallbackFile(std::move(fallbackFile)), m_emPx(emPx),
      m_syntheticBold(syntheticBold), m_rendering(rendering), m_weight(reportedWeight), m_mutex(engineMutex) {
    if (m_face) {
        m_size = std::make_unique<FaceSize>(m_face->face(), m_emPx);
        if (!m_size->valid()) {
            m_size.reset();
            m_face.reset();
        }
    }
    computeMetrics();
}

// Members go in reverse order: each size before the face it belongs to.
SizedFont::~SizedFont() = default;

void SizedFont::computeMetrics() {
    FontMetrics& m = m_metrics;
    m.weight = m_weight;
    if (!m_face) {
        // Nominal metrics so that layouts keep their line heights without a face.
        m.ascent = m_emPx;
        m.descent = (m_emPx + 2) / 5;
        m.height = m.ascent + m.descent;
        m.internalLeading = m.height - m_emPx;
        return;
    }
    FT_Face face = m_face->face();
    int unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    auto [winAscent, winDescent] = m_face->winAscentDescent();
    m.ascent = roundedScale(winAscent, m_emPx, unitsPerEm);
    m.descent = roundedScale(winDescent, m_emPx, unitsPerEm);
    m.height = m.ascent + m.descent;
    m.internalLeading = std::max(0, m.height - m_emPx);
    // Line gap beyond what the Windows ascent and descent already cover.
    long hheaSpan = face->ascender - face->descender;
    long gap = 0;
    if (auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA))) {
        gap = hhea->Line_Gap - ((winAscent + winDescent) - hheaSpan);
    }
    m.externalLeading = std::max(0, roundedScale(gap, m_emPx, unitsPerEm));
    m.maxCharWidth = roundedScale(face->max_advance_width, m_emPx, unitsPerEm);
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->xAvgCharWidth > 0) {
        m.aveCharWidth = roundedScale(os2->xAvgCharWidth, m_emPx, unitsPerEm);
    } else {
        m.aveCharWidth = glyphLocked(U'x').advance; // made by the engine, which holds the lock
    }
    if (m_syntheticBold) {
        m.aveCharWidth += 1;
        m.maxCharWidth += 1;
    }
}

const Glyph& SizedFont::glyphLocked(char32_t character) {
    if (auto found = m_glyphs.find(character); found != m_glyphs.end()) {
        return found->second;
    }
    Glyph& glyph = m_glyphs[character];
    if (!m_face) {
        return glyph;
    }
    FT_Face face = m_face->face();
    FaceSize* size = m_size.get();
    unsigned index = FT_Get_Char_Index(face, character);
    if (index == 0) {
        if (!m_fallbackTried) {
            m_fallbackTried = true;
            m_fallback = FontEngine::instance().openFaceLocked(m_fallbackFile);
            if (m_fallback) {
                m_fallbackSize = std::make_unique<FaceSize>(m_fallback->face(), m_emPx);
                if (!m_fallbackSize->valid()) {
                    m_fallbackSize.reset();
                    m_fallback.reset();
                }
            }
        }
        if (m_fallback) {
            if (unsigned fallbackIndex = FT_Get_Char_Index(m_fallback->face(), character);
                fallbackIndex != 0) {
                face = m_fallback->face();
                size = m_fallbackSize.get();
                index = fallbackIndex;
                glyph.fromFallback = true;
            }
        }
    }
    glyph.index = index;
    size->activate();
    // Outlines only: the faces' embedded bitmaps are monochrome and have advances of their own.
    // Light hinting fits the outlines to the pixel grid vertically only, so every glyph keeps its
    // designed shape, side bearings and stem weight across, and its advance is its designed
    // advance rounded to the pixel. A full horizontal fit would widen some letters and narrow
    // others by up to a pixel each, which shows as uneven gaps inside words. The advance comes
    // from this load in every mode, so that text measures the same whatever its quality;
    // monochrome glyphs are then hinted again for their pictures.
    bool emboldened = glyph.fromFallback ? m_weight >= FW_BOLD : m_syntheticBold;
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) {
        return glyph;
    }
    FT_GlyphSlot slot = face->glyph;
    if (emboldened) {
        FT_GlyphSlot_Embolden(slot);
    }
    glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    // A bold face drawn with the regular strokes has its strokes widened inside its own advances,
    // keeping each letter's left edge where it stands.
    auto widen = [&] {
        if (!glyph.fromFallback && m_widenedStroke > 0 && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            FT_Outline_EmboldenXY(&slot->outline, m_widenedStroke, 0);
            FT_Outline_Translate(&slot->outline, m_widenedStroke / 2, 0);
        }
    };
    widen();
    bool mono = m_rendering == Rendering::Monochrome;
    if (mono) {
        if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO) != 0) {
            return glyph;
        }
        if (emboldened) {
            FT_GlyphSlot_Embolden(slot);
        }
        widen();
    }
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) {
        return glyph;
    }
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.coverage.assign(static_cast<std::size_t>(glyph.width) * glyph.height, 0);
    int pitch = std::abs(bitmap.pitch);
    for (int y = 0; y < glyph.height; ++y) {
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * pitch;
        std::uint8_t* out = glyph.coverage.data() + static_cast<std::size_t>(y) * glyph.width;
        for (int x = 0; x < glyph.width; ++x) {
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            } else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                int grays = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
                out[x] = static_cast<std::uint8_t>(row[x] * 255 / grays);
            }
        }
    }
    return glyph;
}

int SizedFont::kerningLocked(const Glyph& left, const Glyph& right) {
    if (!m_face || left.fromFallback || right.fromFallback || !FT_HAS_KERNING(m_face->face())) {
        return 0;
    }
    FT_Face face = m_size->activate();
    FT_Vector delta{};
    if (FT_Get_Kerning(face, left.index, right.index, FT_KERNING_DEFAULT, &delta) != 0) {
        return 0;
    }
    return static_cast<int>((delta.x + 32) >> 6);
}

TextRun SizedFont::layout(std::u16string_view text, const int* dx, int tabStopPx) {
    std::lock_guard lock(m_mutex);
    return dx ? layoutLocked(text, dx, tabStopPx) : cachedRunLocked(text, tabStopPx);
}

int SizedFont::width(std::u16string_view text, int tabStopPx) {
    std::lock_guard lock(m_mutex);
    return cachedRunLocked(text, tabStopPx).width;
}

const TextRun& SizedFont::cachedRunLocked(std::u16string_view text, int tabStopPx) {
    if (text.size() > kMaxCachedRunUnits) {
        // Long texts are rare and would crowd out the short ones: laid out each time.
        m_uncachedRun = layoutLocked(text, nullptr, tabStopPx);
        return m_uncachedRun;
    }
    // The key is built in a buffer the font keeps, so that a look-up that finds its run
    // allocates nothing.
    std::u16string& key = m_runKey;
    key.clear();
    key.push_back(static_cast<char16_t>(static_cast<unsigned>(tabStopPx) & 0xFFFF));
    key.push_back(static_cast<char16_t>(static_cast<unsigned>(tabStopPx) >> 16));
    key.append(text);
    if (auto found = m_runs.find(key); found != m_runs.end()) {
        return found->second;
    }
    if (m_runs.size() >= kMaxCachedRuns) {
        m_runs.clear();
    }
    return m_runs.emplace(key, layoutLocked(text, nullptr, tabStopPx)).first->second;
}

TextRun SizedFont::layoutLocked(std::u16string_view text, const int* dx, int tabStopPx) {
    TextRun run;
    const Glyph* previous = nullptr;
    // The pen is bounded too: text far wider than any surface stops growing.
    int pen = 0;
    auto move = [&pen](long long by) {
        pen = static_cast<int>(std::clamp<long long>(pen + by, -kMaxPenPx, kMaxPenPx));
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t character = text[i];
        // Spacing arrays come from programs: each step is bounded so that no sum can overflow.
        auto step = [&](std::size_t k) { return dx ? std::clamp(dx[k], -kMaxStepPx, kMaxStepPx) : 0; };
        int advance = step(i);
        if (character >= 0xD800 && character < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            character = 0x10000 + ((character - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
            advance += step(i);
        } else if (character >= 0xD800 && character < 0xE000) {
            character = 0xFFFD;
        }
        if (character == u'\t' && tabStopPx > 0) {
            if (dx) {
                move(advance);
            } else {
                move(static_cast<long long>(pen / tabStopPx + 1) * tabStopPx - pen);
            }
            previous = nullptr;
            continue;
        }
        const Glyph& glyph = glyphLocked(character);
        if (previous && !dx) {
            move(kerningLocked(*previous, glyph));
        }
        run.glyphs.push_back(PlacedGlyph{&glyph, pen});
        move(dx ? advance : glyph.advance);
        previous = &glyph;
    }
    run.width = pen;
    return run;
}

// --- FontEngine ------------------------------------------------------------------------------

FontEngine& FontEngine::instance() {
    static FontEngine engine;
    return engine;
}

FontEngine::FontEngine() : m_library(std::make_shared<Library>()) {}

FontEngine::~FontEngine() = default;

void FontEngine::reportMissingLocked(const std::string& fileName, const std::string& why) {
    std::string key = fileName + "\n" + folderList();
    if (m_reported.emplace(key, true).second) {
        std::cerr << "handset: font file " << fileName << " " << why << " (searched " << folderList()
                  << "; set " << kFontPathVariable
                  << " to choose the folders); its text will have no width\n";
    }
}

std::shared_ptr<FreeTypeFace> FontEngine::openFaceLocked(const std::string& fileName) {
    std::string lookup = folderList() + "|" + fileName;
    auto known = m_paths.find(lookup);
    if (known == m_paths.end()) {
        known = m_paths.emplace(lookup, findFontFile(fileName)).first;
    }
    const std::optional<std::filesystem::path>& path = known->second;
    if (!path) {
        reportMissingLocked(fileName, "not found");
        return nullptr;
    }
    std::string key = path->string();
    if (auto found = m_faces.find(key); found != m_faces.end()) {
        return found->second;
    }
    FT_Face face = nullptr;
    if (!m_library->library || FT_New_Face(m_library->library, key.c_str(), 0, &face) != 0) {
        reportMissingLocked(fileName, "could not be read at " + key);
        m_faces.emplace(key, nullptr);
        return nullptr;
    }
    auto opened = std::make_shared<FreeTypeFace>(m_library, face, key);
    m_faces.emplace(key, opened);
    return opened;
}

std::shared_ptr<SizedFont> FontEngine::font(const FontRequest& request) {
    std::lock_guard lock(m_mutex);
    bool bold = request.weight >= kBoldWeight;
    std::string requestKey = folderKey() + "|" + std::to_string(request.height) + "|" + (bold ? "b" : "") +
                             "|" + (request.rendering == Rendering::Monochrome ? "m" : "a");
    if (auto given = m_requests.find(requestKey); given != m_requests.end()) {
        return given->second;
    }
    std::shared_ptr<FreeTypeFace> face = openFaceLocked(bold ? kBoldFile : kRegularFile);
    bool syntheticBold = false;
    bool widenStrokes = false;
    if (!face && bold) {
        face = openFaceLocked(kRegularFile);
        syntheticBold = face != nullptr;
    } else if (face && bold) {
        // Some bold files carry the bold advances but the regular letters' outlines.
        std::shared_ptr<FreeTypeFace> regular = openFaceLocked(kRegularFile);
        widenStrokes = regular && strokeUnits(face->face()) <= strokeUnits(regular->face());
    }

    int emPx;
    if (request.height < 0) {
        emPx = request.height == std::numeric_limits<LONG>::min() ? kMaxEmPx : -request.height;
    } else {
        int cellPx = request.height > 0 ? static_cast<int>(std::min<LONG>(request.height, kMaxEmPx))
                                        : kDefaultCellHeightPx;
        if (face) {
            auto [winAscent, winDescent] = face->winAscentDescent();
            int unitsPerEm = face->face()->units_per_EM > 0 ? face->face()->units_per_EM : 2048;
            emPx = static_cast<int>(std::lround(static_cast<double>(cellPx) * unitsPerEm /
                                                static_cast<double>(winAscent + winDescent)));
        } else {
            emPx = (cellPx * 5 + 3) / 6;
        }
    }
    emPx = std::clamp(emPx, 1, kMaxEmPx);

    std::string key = (face ? face->path() : std::string("-")) + "|" + std::to_string(emPx) + "|" +
                      (syntheticBold ? "s" : "") + (bold ? "b" : "") + (widenStrokes ? "w" : "") + "|" +
                      (request.rendering == Rendering::Monochrome ? "m" : "a") + "|" + folderList();
    if (auto found = m_fonts.find(key); found != m_fonts.end()) {
        m_requests.emplace(std::move(requestKey), found->second);
        return found->second;
    }
    // Weights are reported as the face's own: bold or normal.
    auto font = std::make_shared<SizedFont>(face, kFallbackFile, emPx, syntheticBold, request.rendering,
                                            bold ? FW_BOLD : FW_NORMAL, m_mutex);
    if (widenStrokes) {
        font->widenStrokes(emPx * 64 * kWidenedStrokePercent / 100);
    }
    m_fonts.emplace(key, font);
    m_requests.emplace(std::move(requestKey), font);
    return font;
}

} // namespace platform::gdi
