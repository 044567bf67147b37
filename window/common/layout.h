#pragma once

// The stored layout of MainForm as plain data, read by every back-end.
// Units are the original ones: positions and sizes in twips relative to the
// container, colours as 0x00BBGGRR. Texts are UTF-8; each one maps onto
// Windows-1251, one byte a character.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace layout {

inline constexpr int kTwipsPerPixel = 15;  // at 96 dots per inch
inline constexpr int kDefaultDpi = 96;
inline constexpr int kTwipsPerInch = kTwipsPerPixel * kDefaultDpi;

// Twips to pixels at `dpi` dots per inch, to the nearest pixel, halves away
// from zero: how Qt rounds a device-independent position or size at a
// fractional scale. At 96 dpi every value of the layout is a whole pixel.
constexpr int twipsToPixels(int twips, int dpi = kDefaultDpi) {
    const int scaled = twips * dpi;
    const int half = kTwipsPerInch / 2;
    return scaled >= 0 ? (scaled + half) / kTwipsPerInch : -((-scaled + half) / kTwipsPerInch);
}

struct Rgb {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

// 0x00BBGGRR: red in the lowest byte.
constexpr Rgb colorToRgb(std::uint32_t bgr) {
    return Rgb{static_cast<std::uint8_t>(bgr & 0xFFu),
               static_cast<std::uint8_t>((bgr >> 8) & 0xFFu),
               static_cast<std::uint8_t>((bgr >> 16) & 0xFFu)};
}

enum class ControlKind { Frame, OptionButton, Timer, TextBox, Slider, Label };
enum class Container { Window, Frame1 };

struct TwipsRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

inline constexpr int kNoIndex = -1;     // a single control, not an array item
inline constexpr int kNoTabIndex = -1;  // the timer has no place in the tab order

struct ControlProperties {
    std::string_view name;
    int index = kNoIndex;
    ControlKind kind = ControlKind::Label;
    Container container = Container::Window;
    TwipsRect rect;
    std::optional<std::uint32_t> backColor;  // nullopt: the platform's default
    std::string_view text;
    // What a screen reader calls the control, in the window's language; empty
    // where the caption says it (see accessibleName below).
    std::string_view accessibleName;
    int tabIndex = kNoTabIndex;
    bool visible = true;
    bool multiLine = false;
    bool verticalScrollBar = false;
    bool readOnly = false;
    bool centred = false;  // label text centred horizontally
    int minimum = 0;       // slider range
    int maximum = 0;
    int tickInterval = 0;  // slider: a tick mark every so many units; 0, none
    int intervalMs = 0;    // timer
};

// ---- texts -----------------------------------------------------------------

namespace detail {
// Joins string literals at compile time into one NUL-terminated array.
template <std::size_t... N>
constexpr auto join(const char (&... parts)[N]) {
    std::array<char, (N + ...) - sizeof...(N) + 1> out{};
    std::size_t pos = 0;
    ((std::copy_n(parts, N - 1, out.begin() + static_cast<std::ptrdiff_t>(pos)), pos += N - 1),
     ...);
    return out;
}

template <std::size_t N>
constexpr std::string_view view(const std::array<char, N>& joined) {
    return std::string_view(joined.data(), N - 1);
}

inline constexpr char kCaption0[] = "Бавно запомня, бързо забравя";
inline constexpr char kCaption1[] = "Бавно запомня, бавно забравя";
inline constexpr char kCaption2[] = "Бързо запомня, бавно забравя";
inline constexpr char kCaption3[] = "Бързо запомня, бързо забравя";
inline constexpr char kLabelCaption[] = "Психология - скорост на запомняне и време на забравяне";
inline constexpr char kFrameCaption[] = "Скорост на запомняне и забравяне";
inline constexpr char kCrLf[] = "\r\n";
// The word of the title that a launcher shows under the app's icon, where
// the whole title would not fit.
inline constexpr char kShortTitle[] = "Психология";
inline constexpr auto kTitle = join("Философия - ", kShortTitle, ", запомняне");
inline constexpr char kTextBoxName[] = "Описание на четирите типа и задание на проекта";
inline constexpr char kSliderName[] = "Дял на избрания тип, в проценти";

inline constexpr auto kText1Item0 = join(
    "Хората се различават по бързината, с която възприемат информацията, често заради това "
    "накъде е насочено вниманието им и какъв подход избират; например широко разпределеното "
    "внимание на жените следи много неща едновременно, но пропуска подробностите, докато "
    "съсредоточаването на мъжете върху един проблем и неговите подробности изпуска от поглед "
    "всичко останало, което се случва наоколо.",
    kCrLf,
    "Колко дълго се задържа дадена информация също е различно при отделните хора и освен това "
    "се променя с възрастта.",
    kCrLf,
    "Ако съпоставим скоростта на запомняне (възприемане) със скоростта на забравяне, можем да "
    "различим четири типа характер:",
    kCrLf, kCaption0, kCrLf, kCaption1, kCrLf, kCaption2, kCrLf, kCaption3, kCrLf,
    "Задание: Да се изпълни проект, който свързва двата учебни предмета психология и "
    "информатика.",
    kCrLf, "Тема на проекта: ", kLabelCaption, ".", kCrLf,
    "Използвайте група от радиобутони, по един за всеки от изброените типове; при събитието "
    "On-Click покажете процентния дял на хората от избраната група чрез диаграма или чрез "
    "плъзгач върху лента.",
    kCrLf);

inline constexpr auto kText1Item1 = join(
    "Неприятното в това да си първият, направил нещо по правилния начин, е, че никой не "
    "оценява колко трудно е било.",
    " ", kCrLf);
}  // namespace detail

inline constexpr std::string_view kOptionCaptions[4] = {detail::kCaption0, detail::kCaption1,
                                                        detail::kCaption2, detail::kCaption3};
inline constexpr std::string_view kLabel1Caption = detail::kLabelCaption;
inline constexpr std::string_view kFrame1Caption = detail::kFrameCaption;
// The one button of the report of an unhandled error, in the window's
// language, on every back-end whose report can be given its own word (the
// Win32 message box shows the system's).
inline constexpr std::string_view kReportButtonText = "Добре";
inline constexpr std::string_view kText1Item0 = detail::view(detail::kText1Item0);
inline constexpr std::string_view kText1Item1 = detail::view(detail::kText1Item1);

// ---- the window ------------------------------------------------------------

struct WindowFont {
    std::string_view face;
    int pointSize;
    int weight;
    bool italic;
    bool underline;
    bool strikeOut;
    int charset;  // 204: Cyrillic
};

struct WindowProperties {
    std::string_view name;
    std::string_view title;  // the caption is the web-site address, a space, the title
    std::string_view shortTitle;
    int clientWidthTwips;
    int clientHeightTwips;
    std::uint32_t backColor;
    WindowFont font;
    bool resizable;  // fixed single border
    bool minButton;
    bool maxButton;
    bool centredOnScreen;
};

inline constexpr WindowProperties kMainForm{
    .name = "MainForm",
    .title = detail::view(detail::kTitle),
    .shortTitle = detail::kShortTitle,
    .clientWidthTwips = 6915,
    .clientHeightTwips = 5175,
    .backColor = 0x00FFC0C0,
    .font = {.face = "Times New Roman",
             .pointSize = 12,
             .weight = 400,
             .italic = false,
             .underline = false,
             .strikeOut = false,
             .charset = 204},
    .resizable = false,
    .minButton = false,
    .maxButton = false,
    .centredOnScreen = true,
};

// The program's name, a build setting: the application title, which titles
// the report of an unhandled error, and the executable's name.
std::string_view programName();

// What the program is about, in a line, for lists of apps and search
// results: the label's caption, the project's topic.
inline constexpr std::string_view kDescription = detail::kLabelCaption;

// The web-site address that starts the caption is a build setting.
std::string_view captionAddress();
std::string windowCaption();

// A frame's caption stands in its top edge, interrupting the etched border:
// this far from the frame's left, with this much of the frame's colour on
// either side of the text. The border is etched, a dark and a light line,
// and its top runs through the middle of the caption's line.
struct FrameCaptionPlacement {
    int leftTwips;
    int paddingTwips;
    int edgePixels;
};
inline constexpr FrameCaptionPlacement kFrameCaption{
    .leftTwips = 90, .paddingTwips = 30, .edgePixels = 2};

// How far below a frame's top its top edge runs, for a caption's line of
// this height.
constexpr int frameEdgeTop(int captionLineHeight) {
    return captionLineHeight / 2;
}

// ---- the controls, in creation order (a container before its contents) ------
// The order of the table is the order in which a back-end creates them.

inline constexpr std::array<ControlProperties, 10> kControls{{
    {.name = "Frame1",
     .kind = ControlKind::Frame,
     .rect = {1440, 600, 4095, 1695},
     .backColor = 0x00FFC0C0,
     .text = detail::kFrameCaption,
     .tabIndex = 4},
    {.name = "Option1",
     .index = 3,
     .kind = ControlKind::OptionButton,
     .container = Container::Frame1,
     .rect = {240, 1200, 3615, 300},
     .backColor = 0x00FF80FF,
     .text = detail::kCaption3,
     .tabIndex = 8},
    {.name = "Option1",
     .index = 2,
     .kind = ControlKind::OptionButton,
     .container = Container::Frame1,
     .rect = {240, 900, 3615, 300},
     .backColor = 0x00FF00FF,
     .text = detail::kCaption2,
     .tabIndex = 7},
    {.name = "Option1",
     .index = 1,
     .kind = ControlKind::OptionButton,
     .container = Container::Frame1,
     .rect = {240, 600, 3615, 300},
     .backColor = 0x00FF80FF,
     .text = detail::kCaption1,
     .tabIndex = 6},
    {.name = "Option1",
     .index = 0,
     .kind = ControlKind::OptionButton,
     .container = Container::Frame1,
     .rect = {240, 300, 3615, 300},
     .backColor = 0x00FFC0FF,
     .text = detail::kCaption0,
     .tabIndex = 5},
    {.name = "Timer1",
     .kind = ControlKind::Timer,
     .rect = {120, 720, 0, 0},  // stored, but a timer has no appearance
     .visible = false,
     .intervalMs = 100},
    {.name = "Text1",
     .index = 1,
     .kind = ControlKind::TextBox,
     .rect = {600, 3240, 6735, 1815},
     .text = kText1Item1,
     .tabIndex = 1,
     .visible = false,
     .multiLine = true,
     .verticalScrollBar = true,
     .readOnly = true},
    {.name = "Text1",
     .index = 0,
     .kind = ControlKind::TextBox,
     .rect = {120, 2880, 6735, 1815},
     .text = kText1Item0,
     .accessibleName = detail::kTextBoxName,
     .tabIndex = 0,
     .multiLine = true,
     .verticalScrollBar = true,
     .readOnly = true},
    {.name = "Slider1",
     .index = 0,
     .kind = ControlKind::Slider,
     .rect = {120, 2520, 6615, 255},
     .accessibleName = detail::kSliderName,
     .tabIndex = 3,
     .minimum = 0,
     .maximum = 100,
     // A tick every 10 (a percent scale) needs room below the thumb: in 17
     // pixels the Windows trackbar shows only a pixel of each and cuts the
     // thumb's point, a shorter thumb or not. None on any back-end.
     .tickInterval = 0},
    {.name = "Label1",
     .index = 0,
     .kind = ControlKind::Label,
     .rect = {360, 0, 6135, 375},
     .backColor = 0x0080C0FF,
     .text = detail::kLabelCaption,
     .tabIndex = 2,
     .centred = true},
}};

// Where the control `name` item `index` (kNoIndex for a single control)
// stands in kControls, if the layout has it.
constexpr std::optional<std::size_t> find(std::string_view name, int index = kNoIndex) {
    for (std::size_t position = 0; position < kControls.size(); ++position) {
        if (kControls[position].name == name && kControls[position].index == index) {
            return position;
        }
    }
    return std::nullopt;
}

// Where the slider stands in kControls, found once when compiled: every tick
// comes to it.
inline constexpr std::size_t kSliderPosition = find("Slider1", 0).value();

// Whether the slider takes `value`. It refuses one outside its range rather
// than clamping it, and the back-end that is asked raises error 380.
constexpr bool sliderTakes(std::int32_t value) {
    const ControlProperties& slider = kControls[kSliderPosition];
    return value >= slider.minimum && value <= slider.maximum;
}

// The positions in kControls of every control, by tab position; the timer,
// which has none, comes first.
constexpr std::array<std::size_t, kControls.size()> tabOrder() {
    std::array<std::size_t, kControls.size()> order{};
    for (std::size_t position = 0; position < order.size(); ++position) {
        order[position] = position;
    }
    std::sort(order.begin(), order.end(), [](std::size_t a, std::size_t b) {
        return kControls[a].tabIndex < kControls[b].tabIndex;
    });
    return order;
}

// The positions in kControls of every control that a user meets, in reading
// order: each container's controls top to bottom, then left to right (the
// window's, then the frame's). A screen reader reads them so, and an
// element of a page stands so among its container's; the timer, which has
// no appearance, is not among them.
inline constexpr std::size_t kReadControlCount = [] {
    std::size_t count = 0;
    for (const ControlProperties& entry : kControls) {
        count += entry.kind != ControlKind::Timer ? 1 : 0;
    }
    return count;
}();
constexpr std::array<std::size_t, kReadControlCount> readingOrder() {
    std::array<std::size_t, kReadControlCount> order{};
    std::size_t count = 0;
    for (std::size_t position = 0; position < kControls.size(); ++position) {
        if (kControls[position].kind != ControlKind::Timer) {
            order[count++] = position;
        }
    }
    std::sort(order.begin(), order.end(), [](std::size_t a, std::size_t b) {
        const ControlProperties& one = kControls[a];
        const ControlProperties& other = kControls[b];
        if (one.container != other.container) {
            return one.container < other.container;
        }
        return one.rect.top != other.rect.top ? one.rect.top < other.rect.top
                                              : one.rect.left < other.rect.left;
    });
    return order;
}

// How many items the control array `name` has.
constexpr int itemCount(std::string_view name) {
    int count = 0;
    for (const ControlProperties& entry : kControls) {
        count += entry.name == name ? 1 : 0;
    }
    return count;
}

// The positions in kControls of the option buttons, found when compiled:
// every tick asks which of them is checked.
inline constexpr auto kOptionPositions = [] {
    std::array<std::size_t, static_cast<std::size_t>(itemCount("Option1"))> positions{};
    std::size_t count = 0;
    for (std::size_t position = 0; position < kControls.size(); ++position) {
        if (kControls[position].kind == ControlKind::OptionButton) {
            positions[count++] = position;
        }
    }
    return positions;
}();

// What assistive technology calls the control: its own accessible name, else
// the caption of a frame, an option button or a label; empty for the rest (the
// timer, the hidden text box), which a screen reader never meets.
constexpr std::string_view accessibleName(const ControlProperties& entry) {
    if (!entry.accessibleName.empty()) {
        return entry.accessibleName;
    }
    switch (entry.kind) {
        case ControlKind::Frame:
        case ControlKind::OptionButton:
        case ControlKind::Label:
            return entry.text;
        case ControlKind::Timer:
        case ControlKind::TextBox:
        case ControlKind::Slider:
            break;
    }
    return {};
}

// The share as a screen reader reads it: "10%", the slider's value with its unit.
std::string shareText(int percent);
// What the selected type's share means: "10% от хората".
std::string shareOfPeople(int percent);

// The control `name` item `index`; std::out_of_range when the layout has none.
// Inline, so that a lookup by a fixed name is done when compiled and a
// program that makes no other lookup links no exception class of the
// library's.
constexpr const ControlProperties& control(std::string_view name, int index = kNoIndex) {
    const auto position = find(name, index);
    if (!position) {
        throw std::out_of_range("no such control in the layout");
    }
    return kControls[*position];
}

// The container's own entry, for a control inside Frame1; nullptr for the window.
const ControlProperties* containerOf(const ControlProperties& entry);

struct PixelRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// `twips` in pixels at `dpi`, position and size each rounded on its own: the
// one conversion of a control's place, whichever container it is measured in.
constexpr PixelRect rectInPixels(const TwipsRect& twips, int dpi = kDefaultDpi) {
    return PixelRect{.left = twipsToPixels(twips.left, dpi),
                     .top = twipsToPixels(twips.top, dpi),
                     .width = twipsToPixels(twips.width, dpi),
                     .height = twipsToPixels(twips.height, dpi)};
}

// The control's rectangle in the window's client area, in pixels at `dpi`:
// a control inside the frame has the frame's position added to its own, in
// twips, before the one rounding.
PixelRect windowPixelRect(const ControlProperties& entry, int dpi = kDefaultDpi);

// The kind's name for other programs' eyes: "frame", "option", "timer",
// "textBox", "slider", "label".
std::string_view kindName(ControlKind kind);

// "Option1_2" for an array item, "Frame1" for a single control.
std::string objectName(const ControlProperties& entry);

}  // namespace layout
