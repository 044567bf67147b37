/*
 * Pins the window's fixed tables and the rules built on them: the texts and their Windows-1251
 * form, the geometry, the colours, the Tab and arrow order, what a screen reader is told, and
 * which values the controls refuse. The expected values come partly from the reference window and
 * partly from literals in the tests. Controls are looked up by name and index, and the keyboard
 * and description rules then work with positions in layout::kControls, which the small helper at()
 * supplies. The tests share no state, but the two on descriptions run their steps in order through
 * one object, so there each step's result depends on the steps before it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ControlChecks.h"
#include "ReadableColours.h"
#include "ReferenceWindow.h"
#include "ShownShare.h"
#include "TabCycle.h"
#include "layout.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace {

// UTF-8 to Windows-1251 through the platform's converter; nullopt when a
// character has no place in the code page.
std::optional<std::string> toWindows1251(std::string_view utf8) {
#ifdef _WIN32
    if (utf8.empty()) {
        return std::string();  // MultiByteToWideChar fails on an empty input
    }
    // This call only measures. The length is passed explicitly because a string_view need not end
    // in a zero, so the count includes no terminator either. With MB_ERR_INVALID_CHARS malformed
    // UTF-8 gives 0, which becomes nullopt below.
    const int wideLength = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                               static_cast<int>(utf8.size()), nullptr, 0);
    if (wideLength <= 0) {
        return std::nullopt;
    }
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    // The strict flag can be left out here: the measuring call has already refused malformed
    // input, and the bytes are the same.
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        wideLength);
    BOOL usedDefault = FALSE;
    // WC_NO_BEST_FIT_CHARS keeps the converter from replacing a character by a similar-looking
    // one, which would pass as a success. A character without a place in the code page sets
    // usedDefault instead.
    const int length = WideCharToMultiByte(1251, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength,
                                           nullptr, 0, nullptr, &usedDefault);
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(1251, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, out.data(), length,
                        nullptr, &usedDefault);
    if (usedDefault) {
        return std::nullopt;
    }
    return out;
#else
    // iconv_open takes the target encoding first and the source second.
    iconv_t cd = iconv_open("WINDOWS-1251", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    // iconv wants a pointer to mutable characters, so it works on a copy of the view.
    std::string in(utf8);
    std::string out(in.size(), '\0');  // never longer than the UTF-8 form
    char* inPtr = in.data();
    char* outPtr = out.data();
    std::size_t inLeft = in.size();
    std::size_t outLeft = out.size();
    // iconv moves both pointers forward and counts both lengths down as it goes, so what is left
    // in inLeft and outLeft afterwards tells how far it came.
    const std::size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    // An error is reported as the largest size_t. Other results count irreversible conversions and
    // do not fail here, so input left over is checked as well.
    if (result == static_cast<std::size_t>(-1) || inLeft != 0) {
        return std::nullopt;
    }
    // Cuts off the part of the buffer that was not filled. "Д5" is 3 bytes in UTF-8, so the buffer
    // has 3; two bytes are written, outLeft is 1, and the length becomes 2.
    out.resize(out.size() - outLeft);
    return out;
#endif
}

// Splits at CR LF pairs and drops them. "a\r\nb" gives two lines, "a\r\n" just one, "\r\n" one
// empty line and an empty text none. The lines are views into the argument, so its characters must
// outlive them. A lone CR or LF does not split and stays inside its line.
std::vector<std::string_view> splitCrLf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find("\r\n");
        if (end == std::string_view::npos) {
            lines.push_back(text);  // an unterminated last line
            break;
        }
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 2);
    }
    return lines;
}

// Windows-1251 has one byte a character, so the converted size is the character count. A text that
// does not convert counts as 0, which fails a comparison with the real length.
std::size_t characters(std::string_view utf8) {
    const auto converted = toWindows1251(utf8);
    return converted ? converted->size() : 0;
}

TEST(Texts, EveryTextConvertsToWindows1251) {
    std::vector<std::string_view> texts{layout::kMainForm.title, layout::kMainForm.font.face};
    for (const auto& entry : layout::kControls) {
        texts.push_back(entry.text);
        texts.push_back(entry.accessibleName);
    }
    for (std::string_view text : texts) {
        const auto converted = toWindows1251(text);
        // Stops the test here, since the converted text is dereferenced below.
        ASSERT_TRUE(converted.has_value()) << text;
        // One byte a character: as many bytes as the UTF-8 form has code points.
        std::size_t codePoints = 0;
        for (char c : text) {
            // UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts
            // code points. "Д" is D0 94: D0 masked with C0 is C0 and counts, 94 masked is 80 and
            // does not. The cast keeps the mask independent of whether char is signed.
            codePoints += (static_cast<unsigned char>(c) & 0xC0u) != 0x80u ? 1u : 0u;
        }
        EXPECT_EQ(converted->size(), codePoints) << text;
    }
}

// The 114 characters include the closing space, CR and LF, so the sentence itself has 111 with its
// full stop. The single line shows that no other CR LF pair stands inside it.
TEST(Texts, HiddenSentenceIs114CharactersEndingInSpaceCrLf) {
    EXPECT_EQ(characters(layout::kText1Item1), 114u);
    EXPECT_TRUE(layout::kText1Item1.ends_with(". \r\n"));
    EXPECT_EQ(splitCrLf(layout::kText1Item1).size(), 1u);
}

TEST(Texts, AssignmentIsTenCrLfLinesOf1105Characters) {
    const std::string_view text = layout::kText1Item0;
    EXPECT_EQ(characters(text), 1105u);
    // splitCrLf accepts a last line without an ending, so the line count alone would not show that
    // the tenth line is terminated.
    ASSERT_TRUE(text.ends_with("\r\n"));
    const auto lines = splitCrLf(text);
    // The lines are indexed up to 9 below, so a wrong count must end the test here.
    ASSERT_EQ(lines.size(), 10u);
    for (std::string_view line : lines) {
        EXPECT_EQ(line.find_first_of("\r\n"), std::string_view::npos) << "a stray CR or LF";
    }
    EXPECT_TRUE(lines[2].ends_with(":"));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(lines[static_cast<std::size_t>(3 + i)], layout::kOptionCaptions[i]);
        EXPECT_EQ(layout::control("Option1", i).text, layout::kOptionCaptions[i]);
    }
    EXPECT_EQ(lines[8], "Тема на проекта: " + std::string(layout::kLabel1Caption) + ".");
    EXPECT_NE(lines[9].find("On-Click"), std::string_view::npos);
}

TEST(Window, CaptionIsAddressSpaceTitle) {
    const std::string caption = layout::windowCaption();
    // The comparison below builds its expected text from the same address, so it would also hold
    // for an empty one. This check rules that out.
    EXPECT_FALSE(layout::captionAddress().empty());
    EXPECT_EQ(caption,
              std::string(layout::captionAddress()) + " Философия - Психология, запомняне");
    EXPECT_EQ(layout::twipsToPixels(layout::kMainForm.clientWidthTwips), reference::kClientWidth);
    EXPECT_EQ(layout::twipsToPixels(layout::kMainForm.clientHeightTwips), reference::kClientHeight);
}

TEST(Geometry, EveryControlIsWholePixelsAtItsReferencePlace) {
    for (const reference::Control& expected : reference::kControls) {
        const auto& entry = layout::control(expected.name, expected.index);
        const auto& r = entry.rect;
        SCOPED_TRACE(std::string(expected.id));
        // twipsToPixels rounds, so a slightly wrong value could still give the expected pixel: at
        // 96 dpi both 255 and 260 twips come to 17 px. The remainder check lets only whole pixels
        // through.
        for (int twips : {r.left, r.top, r.width, r.height}) {
            EXPECT_EQ(twips % layout::kTwipsPerPixel, 0);
        }
        EXPECT_EQ(layout::twipsToPixels(r.left), expected.left);
        EXPECT_EQ(layout::twipsToPixels(r.top), expected.top);
        EXPECT_EQ(layout::twipsToPixels(r.width), expected.width);
        EXPECT_EQ(layout::twipsToPixels(r.height), expected.height);
        const layout::ControlProperties* container = layout::containerOf(entry);
        // A control that sits directly on the form has no container; the reference window writes
        // that as an empty name.
        EXPECT_EQ(container != nullptr ? layout::objectName(*container) : std::string(),
                  expected.container);
        EXPECT_EQ(entry.visible, expected.visible);
    }
}

// The pixel count is twips times dpi over 1440, rounded. 1695 twips at 144 dpi is 169.5 and gives
// 170, and 5175 gives 518 for 517.5; cutting off the fraction would lose a pixel in both.
TEST(Geometry, PixelsRoundToTheNearestAsQtRoundsAFractionalScale) {
    struct Case {
        int twips;
        int dpi;
        int pixels;
    };
    // 17 px at 1.25 is 21.25; 241 px at 1.5 is 361.5, and a half rounds up.
    for (const Case c :
         {Case{255, 96, 17}, Case{255, 120, 21}, Case{3615, 144, 362}, Case{1695, 144, 170},
          Case{6915, 120, 576}, Case{5175, 144, 518}, Case{6915, 192, 922}, Case{0, 144, 0}}) {
        EXPECT_EQ(layout::twipsToPixels(c.twips, c.dpi), c.pixels) << c.twips << " at " << c.dpi;
    }
}

TEST(Geometry, AControlsWindowRectangleIsItsContainersPlacePlusItsOwn) {
    for (const reference::Control& expected : reference::kControls) {
        SCOPED_TRACE(std::string(expected.id));
        const reference::Control placed = reference::inWindow(expected);
        // Option buttons store their place relative to the frame, so the frame's left and top have
        // to be added before they can be compared with a place in the window. The size needs no
        // such shift.
        const layout::PixelRect r =
            layout::windowPixelRect(layout::control(expected.name, expected.index));
        EXPECT_EQ(r.left, placed.left);
        EXPECT_EQ(r.top, placed.top);
        EXPECT_EQ(r.width, placed.width);
        EXPECT_EQ(r.height, placed.height);
    }
}

TEST(Geometry, CreationOrderPutsContainerFirstAndIsComplete) {
    const std::vector<std::string> expected = {"Frame1",    "Option1_3", "Option1_2", "Option1_1",
                                               "Option1_0", "Timer1",    "Text1_1",   "Text1_0",
                                               "Slider1_0", "Label1_0"};
    std::vector<std::string> order;
    bool frameSeen = false;
    for (const auto& entry : layout::kControls) {
        order.push_back(layout::objectName(entry));
        // Updated before the container check, so that the flag says whether the frame stands at or
        // before the current entry. A container must be created before the controls inside it.
        frameSeen = frameSeen || entry.name == "Frame1";
        if (entry.container == layout::Container::Frame1) {
            EXPECT_TRUE(frameSeen) << layout::objectName(entry);
            EXPECT_EQ(entry.kind, layout::ControlKind::OptionButton);
            // Compares addresses: containerOf must lead to the frame's own entry in the table, not
            // to an equal copy of it.
            EXPECT_EQ(layout::containerOf(entry), &layout::control("Frame1"));
        } else {
            EXPECT_EQ(layout::containerOf(entry), nullptr);
        }
    }
    // Comparing the whole list catches a missing, an added and a moved entry alike. The items of
    // Option1 and Text1 stand in falling index order, so a position in the table must not be taken
    // for an item's index.
    EXPECT_EQ(order, expected);
}

TEST(Geometry, OneLookupByNameAndIndexTheTabOrderAndTheReadingOrder) {
    // The result is a position in kControls, not the item index. For item 2 the two happen to
    // agree, because Frame1 is at 0 and Option1 items 3, 2, 1 and 0 follow at 1 to 4; item 1 is at
    // 3.
    EXPECT_EQ(layout::find("Option1", 2), std::optional<std::size_t>(2));
    EXPECT_EQ(layout::find("Frame1"), std::optional<std::size_t>(0));
    // The lookups that must fail: items on either side of 0..3, an index given to a control that
    // has none, an array item asked for without its index, and an unknown name. find answers with
    // an empty optional where control throws.
    for (auto [name, index] : {std::pair{"Option1", 4},
                               {"Option1", -1},
                               {"Frame1", 0},
                               {"Label1", layout::kNoIndex},
                               {"Label2", 0}}) {
        EXPECT_FALSE(layout::find(name, index).has_value()) << name << index;
        EXPECT_THROW(layout::control(name, index), std::out_of_range) << name << index;
    }
    EXPECT_EQ(layout::itemCount("Option1"), 4);
    EXPECT_EQ(layout::itemCount("Text1"), 2);
    std::vector<std::string> byTab;
    for (std::size_t position : layout::tabOrder()) {
        byTab.push_back(layout::objectName(layout::kControls[position]));
    }
    EXPECT_EQ(byTab, (std::vector<std::string>{"Timer1", "Text1_0", "Text1_1", "Label1_0",
                                               "Slider1_0", "Frame1", "Option1_0", "Option1_1",
                                               "Option1_2", "Option1_3"}));
    // The reading order leaves out the timer, which the tab order above includes, but it keeps the
    // hidden Text1 item 1. So a position found here does not mean that the control is visible.
    std::vector<std::string> read;
    for (std::size_t position : layout::readingOrder()) {
        read.push_back(layout::objectName(layout::kControls[position]));
    }
    EXPECT_EQ(read,
              (std::vector<std::string>{"Label1_0", "Frame1", "Slider1_0", "Text1_0", "Text1_1",
                                        "Option1_0", "Option1_1", "Option1_2", "Option1_3"}));
}

TEST(Geometry, NoTwoVisibleControlsOverlapAndOptionsTouch) {
    std::vector<const layout::ControlProperties*> visible;
    for (const auto& entry : layout::kControls) {
        if (entry.visible) {
            visible.push_back(&entry);
        }
    }
    ASSERT_EQ(visible.size(), 8u);  // neither the timer nor Text1 item 1
    for (std::size_t i = 0; i < visible.size(); ++i) {
        for (std::size_t j = i + 1; j < visible.size(); ++j) {
            const auto& a = *visible[i];
            const auto& b = *visible[j];
            // Coordinates are relative to the container, so rectangles from different containers
            // cannot be compared.
            if (a.container != b.container) {
                continue;  // the option buttons sit inside the frame
            }
            // Two rectangles are apart if one ends at or before the start of the other,
            // horizontally or vertically. Equality counts as apart, so neighbours may touch: left
            // 0 with width 10 is clear of left 10.
            const bool apart = a.rect.left + a.rect.width <= b.rect.left ||
                               b.rect.left + b.rect.width <= a.rect.left ||
                               a.rect.top + a.rect.height <= b.rect.top ||
                               b.rect.top + b.rect.height <= a.rect.top;
            EXPECT_TRUE(apart) << layout::objectName(a) << " overlaps " << layout::objectName(b);
        }
    }
    // The buttons' coordinates start at the frame's corner, so the frame's width and height are
    // their limits and its own left and top play no part.
    const auto& frame = layout::control("Frame1").rect;
    for (int i = 0; i < 4; ++i) {
        const auto& r = layout::control("Option1", i).rect;
        EXPECT_LE(r.left + r.width, frame.width);
        EXPECT_LE(r.top + r.height, frame.height);
        // Each button must begin exactly where the one above it ends, with no gap between them.
        // Item 3 is the last and has no successor to compare with.
        if (i < 3) {
            EXPECT_EQ(r.top + r.height, layout::control("Option1", i + 1).rect.top);
        }
    }
}

TEST(Colours, DecodeRedFromTheLowestByte) {
    // Layout and reference have separate Rgb types, so both are turned into arrays of int that can
    // be compared directly.
    const auto rgbOf = [](std::uint32_t bgr) {
        const layout::Rgb rgb = layout::colorToRgb(bgr);
        return std::array<int, 3>{rgb.red, rgb.green, rgb.blue};
    };
    const auto expectedRgb = [](const reference::Rgb& rgb) {
        return std::array<int, 3>{rgb.red, rgb.green, rgb.blue};
    };
    for (const reference::Control& expected : reference::kControls) {
        const auto& entry = layout::control(expected.name, expected.index);
        SCOPED_TRACE(std::string(expected.id));
        // Must hold before the optional colour is dereferenced. It also makes a control without a
        // colour in the reference have none in the layout.
        ASSERT_EQ(entry.backColor.has_value(), expected.hasBackground);
        if (expected.hasBackground) {
            EXPECT_EQ(rgbOf(*entry.backColor), expectedRgb(expected.background));
        }
    }
    EXPECT_EQ(rgbOf(layout::kMainForm.backColor), expectedRgb(reference::kClientBackground));
    // Three different bytes show the order: 0x56 is the lowest and comes out as red, 0x34 is green
    // and 0x12 blue. With equal bytes a swap would go unnoticed.
    EXPECT_EQ(layout::colorToRgb(0x00123456u), (layout::Rgb{0x56, 0x34, 0x12}));
}

// WCAG's own figures: the extremes, and the grey either side of 4.5 : 1 on white.
TEST(Colours, ContrastRatioIsWcags) {
    // The ratio is (lighter + 0.05) / (darker + 0.05) on relative luminance, so white on black is
    // 1.05 / 0.05 = 21, and equal colours give 1. The first two rows swap the arguments: their
    // order must not matter.
    const struct {
        layout::Rgb first, second;
        double ratio;
    } cases[] = {
        {{0, 0, 0}, {255, 255, 255}, 21.0},       {{255, 255, 255}, {0, 0, 0}, 21.0},
        {{255, 0, 255}, {255, 0, 255}, 1.0},      {{118, 118, 118}, {255, 255, 255}, 4.54},
        {{119, 119, 119}, {255, 255, 255}, 4.48}, {{255, 0, 255}, {0, 0, 0}, 6.70},
    };
    for (const auto& c : cases) {
        // The expected figures are rounded to two decimals, so half a unit of the last place is
        // allowed. Magenta on black comes to about 6.696 and is listed as 6.70.
        EXPECT_NEAR(readable_colours::contrastRatio(c.first, c.second), c.ratio, 0.005)
            << int(c.first.red) << "," << int(c.first.green) << "," << int(c.first.blue);
    }
}

// A fixed background keeps the system's button text where it reads, and
// takes black where it does not, as under a dark theme.
TEST(Colours, TextOnAFixedBackgroundIsTheSystemsWhereItReadsElseBlack) {
    const layout::Rgb option0{255, 192, 255};
    const layout::Rgb label{255, 192, 128};
    const layout::Rgb white{255, 255, 255};
    // The last two rows sit on either side of the limit: grey 118 on white reaches 4.54 and is
    // kept, grey 119 reaches only 4.48 and gives way to black. The dark blue shows that a colour
    // of the user's is not replaced just for not being black.
    const struct {
        const char* what;
        layout::Rgb background, systemText, expected;
    } cases[] = {
        {"black of a light theme", option0, {0, 0, 0}, {0, 0, 0}},
        {"dark grey of a light theme", label, {46, 52, 54}, {46, 52, 54}},
        {"a dark blue of the user's", label, {0, 0, 128}, {0, 0, 128}},
        {"near white of a dark theme", option0, {240, 240, 240}, readable_colours::kBlack},
        {"white of a dark theme", label, {255, 255, 255}, readable_colours::kBlack},
        {"grey just at 4.5 : 1", white, {118, 118, 118}, {118, 118, 118}},
        {"grey just under 4.5 : 1", white, {119, 119, 119}, readable_colours::kBlack},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readable_colours::readableText(c.background, c.systemText), c.expected) << c.what;
    }
}

// Whatever the system's button text, every text on a background of the
// layout reads at 4.5 : 1 or more: black does on each of them.
TEST(Colours, EveryFixedBackgroundReadsWithAnySystemText) {
    // Takes the form's background and those of the controls that have one, straight from the
    // table, so a colour added to the layout is tested without a change here.
    std::vector<layout::Rgb> backgrounds{layout::colorToRgb(layout::kMainForm.backColor)};
    for (const layout::ControlProperties& entry : layout::kControls) {
        if (entry.backColor) {
            backgrounds.push_back(layout::colorToRgb(*entry.backColor));
        }
    }
    for (const layout::Rgb background : backgrounds) {
        // The counter is an int because a std::uint8_t could never exceed 255 and the loop would
        // not end. Steps of 5 reach both ends, 0 and 255, in 52 levels, each tried as a grey, a
        // pure red and a pure blue.
        for (int level = 0; level <= 255; level += 5) {
            const auto grey = static_cast<std::uint8_t>(level);
            for (const layout::Rgb text : {layout::Rgb{grey, grey, grey}, layout::Rgb{grey, 0, 0},
                                           layout::Rgb{0, 0, grey}}) {
                // Measures the text colour that readableText returns, not the one passed in, which
                // may well be unreadable on this background.
                EXPECT_GE(readable_colours::contrastRatio(
                              background, readable_colours::readableText(background, text)),
                          readable_colours::kTextContrast)
                    << int(background.red) << "," << int(background.green) << ","
                    << int(background.blue) << " level " << level;
            }
        }
    }
}

TEST(Colours, EachControlUnderALightADarkAndAHighContrastScheme) {
    const readable_colours::SystemColours light{.window = {255, 255, 255},
                                                .windowText = {0, 0, 0},
                                                .buttonFace = {240, 240, 240},
                                                .buttonText = {0, 0, 0},
                                                .shadow = {160, 160, 160}};
    const readable_colours::SystemColours dark{.window = {36, 36, 36},
                                               .windowText = {240, 240, 240},
                                               .buttonFace = {53, 53, 53},
                                               .buttonText = {240, 240, 240},
                                               .shadow = {33, 33, 33}};
    const readable_colours::SystemColours highContrast{.window = {0, 0, 0},
                                                       .windowText = {255, 255, 255},
                                                       .buttonFace = {0, 0, 0},
                                                       .buttonText = {255, 255, 255},
                                                       .shadow = {255, 255, 255}};
    const layout::Rgb black = readable_colours::kBlack;
    const struct {
        const char* name;
        int index;
        // A reference to one of the three schemes above, which therefore have to be declared
        // before the table and outlive it.
        const readable_colours::SystemColours& system;
        bool highContrast;
        readable_colours::DrawnColours expected;
    } cases[] = {
        // A light theme: the layout's backgrounds with the system's text.
        {"Label1", 0, light, false, {{255, 192, 128}, black}},
        {"Option1", 2, light, false, {{255, 0, 255}, black}},
        {"Frame1", layout::kNoIndex, light, false, {{192, 192, 255}, black}},
        {"Text1", 0, light, false, {light.window, light.windowText}},
        // A dark one: the same backgrounds, black text; the text box the system's.
        {"Label1", 0, dark, false, {{255, 192, 128}, black}},
        {"Option1", 0, dark, false, {{255, 192, 255}, black}},
        {"Frame1", layout::kNoIndex, dark, false, {{192, 192, 255}, black}},
        {"Text1", 0, dark, false, {dark.window, dark.windowText}},
        // High contrast: the system's colours everywhere.
        {"Label1", 0, highContrast, true, {highContrast.buttonFace, highContrast.buttonText}},
        {"Option1", 1, highContrast, true, {highContrast.buttonFace, highContrast.buttonText}},
        {"Frame1",
         layout::kNoIndex,
         highContrast,
         true,
         {highContrast.buttonFace, highContrast.buttonText}},
        {"Text1", 0, highContrast, true, {highContrast.window, highContrast.windowText}},
        // The slider has no colour in the layout: the system's face.
        {"Slider1", 0, light, false, {light.buttonFace, light.buttonText}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.index));
        // High contrast is passed as a flag of its own and overrules the layout's colours. Without
        // it, a control with a background in the layout keeps that and only its text is adapted;
        // one without takes a pair from the system, window colours for the text box and button
        // colours for the slider.
        const readable_colours::DrawnColours drawn = readable_colours::drawnColours(
            layout::control(c.name, c.index), c.system, c.highContrast);
        EXPECT_EQ(drawn.background, c.expected.background);
        EXPECT_EQ(drawn.text, c.expected.text);
    }
    // The form follows the same rule as the controls: its own colour under a dark theme, the
    // system's button face under high contrast.
    EXPECT_EQ(readable_colours::windowBackground(dark, false), (layout::Rgb{192, 192, 255}));
    EXPECT_EQ(readable_colours::windowBackground(highContrast, true), highContrast.buttonFace);
}

// A control's edge keeps the system's shadow where it stands out at 3 : 1,
// else goes from it towards the text's colour, no further than it must.
TEST(Colours, AnEdgeIsTheSystemsShadowOrAsLittleDarkerAsShows) {
    const layout::Rgb window{192, 192, 255};
    const layout::Rgb white{255, 255, 255};
    // The changed edges lie on the line from the shadow to the text colour. From 160 to 96 is four
    // tenths of the way to black, from 40 to 104 three tenths of the way to white, and {192, 192,
    // 255} goes half way to {96, 96, 128}. The first two rows already reach 3 : 1 and stay
    // untouched.
    const struct {
        const char* what;
        layout::Rgb background, shadow, text, expected;
    } cases[] = {
        {"a dark theme's shadow, 9.4 : 1",
         window,
         {33, 33, 33},
         readable_colours::kBlack,
         {33, 33, 33}},
        {"a grey at 3.2 : 1", window, {105, 105, 105}, readable_colours::kBlack, {105, 105, 105}},
        // 160 gives 1.5 : 1 and 112 2.9 : 1; 96 is the first to show.
        {"a light theme's grey", window, {160, 160, 160}, readable_colours::kBlack, {96, 96, 96}},
        // On black, towards white text.
        {"a dark grey on black", {0, 0, 0}, {40, 40, 40}, white, {104, 104, 104}},
        {"the background's own colour", window, window, readable_colours::kBlack, {96, 96, 128}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const layout::Rgb edge = readable_colours::visibleEdge(c.background, c.shadow, c.text);
        EXPECT_EQ(edge, c.expected);
        EXPECT_GE(readable_colours::contrastRatio(c.background, edge),
                  readable_colours::kControlContrast);
    }
}

TEST(Settings, TabOrderRangeTimerAndHiddenBox) {
    const std::pair<const char*, int> tabOrder[] = {{"Text1", 0},   {"Text1", 1},   {"Label1", 0},
                                                    {"Slider1", 0}, {"Frame1", -1}, {"Option1", 0},
                                                    {"Option1", 1}, {"Option1", 2}, {"Option1", 3}};
    int position = 0;
    // The list is in tab order, so a row's place in it is the expected tabIndex, counted from 0.
    // Frame1 is not an array and is looked up with -1 for its index.
    for (const auto& [name, index] : tabOrder) {
        EXPECT_EQ(layout::control(name, index).tabIndex, position++) << name << index;
    }
    const auto& slider = layout::control("Slider1", 0);
    EXPECT_EQ(slider.minimum, 0);
    EXPECT_EQ(slider.maximum, 100);
    EXPECT_EQ(layout::control("Timer1").intervalMs, 100);
    EXPECT_FALSE(layout::control("Text1", 1).visible);
    // The hidden box is held to the same settings as the shown one: both are read-only, have
    // several lines and scroll vertically.
    for (int i : {0, 1}) {
        const auto& box = layout::control("Text1", i);
        EXPECT_TRUE(box.multiLine && box.verticalScrollBar && box.readOnly);
    }
    EXPECT_TRUE(layout::control("Label1", 0).centred);
    EXPECT_EQ(layout::objectName(layout::control("Option1", 2)), "Option1_2");
    EXPECT_EQ(layout::objectName(layout::control("Frame1")), "Frame1");
}

// Every control a user meets is named for a pupil, in Cyrillic, never by its
// object name; the names tell the controls apart.
TEST(Settings, EveryVisibleControlHasItsOwnAccessibleName) {
    std::vector<std::string_view> names;
    for (const auto& entry : layout::kControls) {
        const std::string_view name = layout::accessibleName(entry);
        SCOPED_TRACE(layout::objectName(entry));
        if (!entry.visible) {
            EXPECT_TRUE(name.empty());  // the timer and Text1 item 1 are never read
            // Hidden controls must have no name at all, and they skip the comparison below, where
            // two empty names would count as a clash.
            continue;
        }
        ASSERT_FALSE(name.empty());
        EXPECT_EQ(name.find(entry.name), std::string_view::npos);
        // 0xD0 is the first UTF-8 byte of the Cyrillic capitals А to Я, whose codes run from D0 90
        // to D0 AF. Without the cast a signed char would be negative and never equal it.
        EXPECT_EQ(static_cast<unsigned char>(name.front()), 0xD0u)
            << "starts with a Cyrillic capital";
        for (std::string_view other : names) {
            EXPECT_NE(name, other);
        }
        names.push_back(name);
    }
    EXPECT_EQ(layout::accessibleName(layout::control("Option1", 2)), layout::kOptionCaptions[2]);
    EXPECT_EQ(layout::accessibleName(layout::control("Frame1")), layout::kFrame1Caption);
    EXPECT_EQ(layout::accessibleName(layout::control("Slider1", 0)),
              "Дял на избрания тип, в проценти");
    EXPECT_EQ(layout::shareText(45), "45%");
    EXPECT_EQ(layout::shareText(0), "0%");
    EXPECT_EQ(layout::shareOfPeople(5), "5% от хората");
}

// ---- the keyboard's rules -------------------------------------------------

std::size_t at(const char* name, int index = layout::kNoIndex) {
    // Dereferences the result unchecked, so the name and index must exist in the layout. Callers
    // that may hold -1 for "none" have to test for it first.
    return *layout::find(name, index);
}

// Builds the flags that the Tab functions take, one per position in the table and all false at
// first. Item 1 sets the flag at position 3, and a negative index leaves the group with nothing
// checked.
tab_cycle::CheckedOptions checkedOption(int index) {
    tab_cycle::CheckedOptions checked{};
    if (index >= 0) {
        checked[at("Option1", index)] = true;
    }
    return checked;
}

TEST(Keyboard, OnlyTheShownTextBoxTheSliderAndTheOptionsTakeTheFocus) {
    // Which option is checked is asked of the option buttons alone.
    std::vector<std::size_t> asked;
    // The callback stands in for the window: it notes each position it is asked about and reports
    // only item 1 as checked.
    const tab_cycle::CheckedOptions checked = tab_cycle::checkedOptions([&](std::size_t position) {
        asked.push_back(position);
        return position == at("Option1", 1);
    });
    EXPECT_EQ(checked, checkedOption(1));
    // The count and the kind check together keep the question away from other controls, which have
    // no checked state to report.
    EXPECT_EQ(asked.size(), layout::kOptionPositions.size());
    for (std::size_t position : asked) {
        EXPECT_EQ(layout::kControls[position].kind, layout::ControlKind::OptionButton);
    }

    std::vector<std::string> focusable;
    for (const auto& entry : layout::kControls) {
        if (tab_cycle::takesFocus(entry)) {
            focusable.push_back(layout::objectName(entry));
        }
    }
    // Listed in table order, not in tab order. The label, the frame and the timer are left out,
    // and so is the hidden Text1 item 1, although the shown item of the same array is included.
    EXPECT_EQ(focusable, (std::vector<std::string>{"Option1_3", "Option1_2", "Option1_1",
                                                   "Option1_0", "Text1_0", "Slider1_0"}));
    // The option buttons stand before the text box in the table, so the first focus has to come
    // from the tab order and not from the first entry that takes it.
    EXPECT_EQ(tab_cycle::firstFocus(), at("Text1", 0));
}

TEST(Keyboard, TabGoesRoundTheStopsAndTheGroupStopsOnItsCheckedButton) {
    struct Case {
        const char* from;  // nullptr: none of the controls has the focus
        int fromIndex;
        bool forward;
        int checked;  // the checked option, -1 for none
        const char* to;
        int toIndex;
    };
    // The whole group counts as one stop. With the focus on item 1 and item 2 checked, Tab does
    // not go on to item 2 but leaves the group for Text1. On entering, the checked button is the
    // target, whichever direction Tab came from.
    const Case cases[] = {
        {"Text1", 0, true, 0, "Slider1", 0},
        {"Slider1", 0, true, 0, "Option1", 0},
        {"Slider1", 0, true, 2, "Option1", 2},
        {"Slider1", 0, true, -1, "Option1", 0},  // none checked: the first in tab order
        {"Option1", 2, true, 2, "Text1", 0},     // round the end
        {"Option1", 1, true, 2, "Text1", 0},     // from any button of the group
        {"Text1", 0, false, 3, "Option1", 3},    // round the start, backwards
        {"Option1", 3, false, 3, "Slider1", 0},
        {"Slider1", 0, false, 3, "Text1", 0},
        {nullptr, 0, true, 1, "Text1", 0},
        {nullptr, 0, false, 1, "Option1", 1},
        {"Label1", 0, true, 0, "Text1", 0},  // takes no focus: from the start
        {"Frame1", layout::kNoIndex, false, 0, "Option1", 0},
    };
    for (const Case& c : cases) {
        // An empty optional says that nothing has the focus; then Tab begins at the first stop and
        // Shift+Tab at the last.
        const std::optional<std::size_t> from =
            c.from ? std::optional<std::size_t>(at(c.from, c.fromIndex)) : std::nullopt;
        SCOPED_TRACE(std::string(c.from ? c.from : "none") + " " + std::to_string(c.fromIndex) +
                     (c.forward ? " Tab" : " Shift+Tab") + ", checked " +
                     std::to_string(c.checked));
        const auto to = tab_cycle::nextTabStop(from, c.forward, checkedOption(c.checked));
        ASSERT_TRUE(to.has_value());
        EXPECT_EQ(layout::objectName(layout::kControls[*to]),
                  layout::objectName(layout::control(c.to, c.toIndex)));
    }
    const tab_cycle::TabStops stops = tab_cycle::tabStops(checkedOption(2));
    // The text box, the slider and the option group: the four buttons add one stop between them.
    EXPECT_EQ(stops.count, 3u);
}

TEST(Keyboard, ArrowKeysGoRoundTheGroupInIndexOrder) {
    struct Case {
        int from;
        bool forward;
        int to;
    } const cases[] = {
        {0, true, 1},  {1, true, 2},  {2, true, 3},  {3, true, 0},  // round the end
        {3, false, 2}, {1, false, 0}, {0, false, 3},                // round the start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + (c.forward ? " down" : " up"));
        // Both sides are table positions, which run against the indexes: going down from item 0 to
        // item 1 means going from position 4 to 3. Stepping through the table would reverse the
        // arrows.
        EXPECT_EQ(tab_cycle::nextOption(at("Option1", c.from), c.forward), at("Option1", c.to));
    }
    // Only an option button moves by the arrows.
    EXPECT_EQ(tab_cycle::nextOption(at("Slider1", 0), true), std::nullopt);
    EXPECT_EQ(tab_cycle::nextOption(at("Frame1"), false), std::nullopt);
    // The size is one past the last position, so this value must be refused before it is used to
    // index the table.
    EXPECT_EQ(tab_cycle::nextOption(layout::kControls.size(), true), std::nullopt);
}

// ---- what the options tell a screen reader --------------------------------

TEST(Descriptions, TheSelectedOptionCarriesTheShareAndOnlyChangesChangeAnything) {
    struct Step {
        int checked;  // -1: none
        int share;
        std::vector<std::string> told;                     // the slider's value text
        std::vector<std::pair<int, std::string>> changes;  // option index, new description
    };
    // Each row lists only what differs from the row before. Going from option 0 at 10 to option 2
    // at 5 tells the slider "5%", clears the description of option 0 and gives option 2 the new
    // one. The slider's text follows the share alone, the descriptions follow both share and
    // selection.
    const Step steps[] = {
        {0, 10, {"10%"}, {{0, "10% от хората"}}},  // the first showing
        {0, 10, {}, {}},                           // a tick shows the same again
        {0, 10, {}, {}},
        {2, 5, {"5%"}, {{0, ""}, {2, "5% от хората"}}},
        {2, 5, {}, {}},
        {2, 100, {"100%"}, {{2, "100% от хората"}}},     // a new share alone
        {3, 100, {}, {{2, ""}, {3, "100% от хората"}}},  // a new selection alone
        {-1, 100, {}, {{3, ""}}},
        {-1, 40, {"40%"}, {}},  // nothing selected: nothing to carry
        {1, 40, {}, {{1, "40% от хората"}}},
        {1, 0, {"0%"}, {{1, "0% от хората"}}},  // the range's first value is told too
    };
    // One object serves all steps because it remembers what was last told. Creating it inside the
    // loop would make each step a first showing.
    ShownShare shown;
    for (const Step& step : steps) {
        SCOPED_TRACE("option " + std::to_string(step.checked) + ", share " +
                     std::to_string(step.share));
        std::vector<std::string> told;
        std::vector<std::pair<int, std::string>> changes;
        shown.shown(
            step.share,
            [&](std::size_t position) {
                EXPECT_EQ(layout::kControls[position].kind, layout::ControlKind::OptionButton);
                // The test for a negative index must come first: at() would dereference an empty
                // optional for item -1.
                return step.checked >= 0 && position == at("Option1", step.checked);
            },
            [&](const std::string& text) { told.push_back(text); },
            [&](std::size_t position, const std::string& text) {
                const auto& entry = layout::kControls[position];
                EXPECT_EQ(entry.kind, layout::ControlKind::OptionButton);
                changes.emplace_back(entry.index, text);
            });
        // The order in which the old description is cleared and the new one set is left open, so
        // the calls are sorted by option index before they are compared.
        std::sort(changes.begin(), changes.end());
        EXPECT_EQ(told, step.told);
        EXPECT_EQ(changes, step.changes);
    }
}

TEST(Descriptions, TheSlidersTextIsToldOnlyForANewValueWhoeverMovedIt) {
    struct Step {
        bool byUser;
        int value;
        std::vector<std::string> told;
    };
    const Step steps[] = {
        {false, 10, {"10%"}}, {true, 37, {"37%"}},
        {true, 37, {}},       {false, 10, {"10%"}},  // the tick puts it back
        {false, 10, {}},      {true, 10, {}},
    };
    // sliderAt and shown must share one remembered value. After the user moves the slider to 37,
    // showing 10 is news again and is told, although 10 was also the value shown before; moving to
    // 10 after that is not.
    ShownShare shown;
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.byUser ? "moved to " : "shown at ") +
                     std::to_string(step.value));
        std::vector<std::string> told;
        const auto tell = [&](const std::string& text) { told.push_back(text); };
        if (step.byUser) {
            shown.sliderAt(step.value, tell);
        } else {
            shown.shown(
                step.value, [](std::size_t) { return false; }, tell,
                [](std::size_t, const std::string&) {});
        }
        EXPECT_EQ(told, step.told);
    }
}

// ---- what the controls refuse ---------------------------------------------

TEST(ControlChecks, AnOptionOutsideTheArrayIsError9AndAShareOutsideTheRangeError380) {
    for (std::int16_t index = 0; index < 4; ++index) {
        EXPECT_EQ(control_checks::optionPosition(index), at("Option1", index));
    }
    // The nearest index on each side and the largest std::int16_t. MainFormLogic keeps a share in
    // slot 4, but there is no button for it, so as an option index 4 is refused.
    for (const std::int16_t index : {std::int16_t{-1}, std::int16_t{4}, std::int16_t{32767}}) {
        SCOPED_TRACE(index);
        try {
            control_checks::optionPosition(index);
            // Reached only if nothing was thrown. An exception of another type passes the handler
            // below and fails the test as well.
            ADD_FAILURE() << "no error";
        } catch (const RuntimeError& error) {
            EXPECT_EQ(error.number(), runtime_errors::kSubscriptOutOfRange);
        }
    }
    // Both ends of the range belong to it, so 0 and 100 must pass.
    for (const std::int32_t value : {0, 45, 100}) {
        EXPECT_NO_THROW(control_checks::checkShare(value)) << value;
    }
    // The first value beyond each end, and the smallest std::int32_t as an extreme.
    for (const std::int32_t value : {-1, 101, INT32_MIN}) {
        SCOPED_TRACE(value);
        try {
            control_checks::checkShare(value);
            ADD_FAILURE() << "no error";
        } catch (const RuntimeError& error) {
            EXPECT_EQ(error.number(), runtime_errors::kInvalidPropertyValue);
        }
    }
}

}  // namespace
