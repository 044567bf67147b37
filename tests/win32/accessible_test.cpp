// What a screen reader is told about the window through the system's
// accessibility layer (oleacc). The names and the share the window gives the
// annotation service are checked with a recording service registered in this
// process in place of the system's; what oleacc itself then answers is asked
// of the system's own. Runs under Wine; needs a display.

#include <gtest/gtest.h>
#include <initguid.h>
#include <windows.h>

#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "MainForm.h"
#include "MessageLoop.h"
#include "ReferenceWindow.h"
#include "RuntimeError.h"
#include "WideText.h"
#include "layout.h"

namespace {

std::string narrow(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                        nullptr, nullptr);
    return out;
}

std::unique_ptr<MainForm> makeForm() {
    return std::make_unique<MainForm>(GetModuleHandleW(nullptr), [](const RuntimeError& error) {
        ADD_FAILURE() << "error " << error.number() << ": " << error.description();
    });
}

int sliderPosition(const MainForm& form) {
    return static_cast<int>(SendMessageW(form.child("Slider1", 0), TBM_GETPOS, 0, 0));
}

// Lets `count` ticks of Timer1 through: each puts back a slider moved away.
void letTicksThrough(MainForm& form, int count) {
    for (int tick = 0; tick < count; ++tick) {
        const int share = sliderPosition(form);
        SendMessageW(form.child("Slider1", 0), TBM_SETPOS, TRUE, share == 100 ? 0 : 100);
        // A tick comes within its interval and a margin.
        ASSERT_TRUE(pumpUntil(
            form, [&] { return sliderPosition(form) == share; }, kTick))
            << "no tick put the slider back";
    }
}

// ---- a recording annotation service ----------------------------------------------

struct Annotation {
    HWND hwnd;
    GUID property;
    std::wstring text;
};

struct Clearing {
    HWND hwnd;
    std::vector<GUID> properties;
};

// One call's effect on one property: a text set, or none (cleared).
struct Change {
    HWND hwnd;
    GUID property;
    std::optional<std::wstring> text;
};

// A COM interface has no virtual destructor: its objects are released, never
// deleted through it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class RecordingService final : public IAccPropServices, public IClassFactory {
public:
    std::vector<Annotation> set;
    std::vector<Clearing> cleared;
    std::vector<Change> changes;  // both of the above, in the order of the calls
    HRESULT answer = S_OK;        // what SetHwndPropStr answers
    int made = 0;                 // how many times the window asked for the service

    // What `hwnd`'s `property` says now, after every set and clear.
    std::optional<std::wstring> current(HWND hwnd, const GUID& property) const {
        for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
            if (it->hwnd == hwnd && IsEqualGUID(it->property, property)) {
                return it->text;
            }
        }
        return std::nullopt;
    }

    std::size_t changesOf(const GUID& property) const {
        std::size_t count = 0;
        for (const Change& change : changes) {
            count += IsEqualGUID(change.property, property) ? 1u : 0u;
        }
        return count;
    }

    // The latest text set for `hwnd`'s `property`, if any.
    std::optional<std::wstring> latest(HWND hwnd, const GUID& property) const {
        for (auto it = set.rbegin(); it != set.rend(); ++it) {
            if (it->hwnd == hwnd && IsEqualGUID(it->property, property)) {
                return it->text;
            }
        }
        return std::nullopt;
    }

    // IUnknown: the object lives on the test's stack; counting is not needed.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IAccPropServices)) {
            *out = static_cast<IAccPropServices*>(this);
        } else if (IsEqualIID(iid, IID_IClassFactory)) {
            *out = static_cast<IClassFactory*>(this);
        } else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    // IClassFactory
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        ++made;
        return outer != nullptr ? CLASS_E_NOAGGREGATION : QueryInterface(iid, out);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

    // IAccPropServices: the window's calls are recorded.
    HRESULT STDMETHODCALLTYPE SetHwndPropStr(HWND hwnd, DWORD object, DWORD child,
                                             MSAAPROPID property, LPCWSTR text) override {
        EXPECT_EQ(object, static_cast<DWORD>(OBJID_CLIENT));
        EXPECT_EQ(child, static_cast<DWORD>(CHILDID_SELF));
        set.push_back({hwnd, property, text});
        if (SUCCEEDED(answer)) {
            changes.push_back({hwnd, property, std::wstring(text)});
        }
        return answer;
    }
    HRESULT STDMETHODCALLTYPE ClearHwndProps(HWND hwnd, DWORD, DWORD, const MSAAPROPID* properties,
                                             int count) override {
        cleared.push_back({hwnd, std::vector<GUID>(properties, properties + count)});
        for (int i = 0; i < count; ++i) {
            changes.push_back({hwnd, properties[i], std::nullopt});
        }
        return S_OK;
    }
    // The rest is not the window's to call.
    HRESULT STDMETHODCALLTYPE SetPropValue(const BYTE*, DWORD, MSAAPROPID, VARIANT) override {
        return unexpected();
    }
    HRESULT STDMETHODCALLTYPE SetPropServer(const BYTE*, DWORD, const MSAAPROPID*, int,
                                            IAccPropServer*, AnnoScope) override {
        return unexpected();
    }
    HRESULT STDMETHODCALLTYPE ClearProps(const BYTE*, DWORD, const MSAAPROPID*, int) override {
        return unexpected();
    }
    HRESULT STDMETHODCALLTYPE SetHwndProp(HWND, DWORD, DWORD, MSAAPROPID, VARIANT) override {
        return unexpected();
    }
    HRESULT STDMETHODCALLTYPE SetHwndPropServer(HWND, DWORD, DWORD, const MSAAPROPID*, int,
                                                IAccPropServer*, AnnoScope) override {
        return unexpected();
    }
    HRESULT STDMETHODCALLTYPE ComposeHwndIdentityString(HWND, DWORD, DWORD, BYTE**,
                                                        DWORD*) override {
        return unexpected();
    }
    HRESULT STDMETHODCALLTYPE DecomposeHwndIdentityString(const BYTE*, DWORD, HWND*, DWORD*,
                                                          DWORD*) override {
        return unexpected();
    }
    HRESULT STDMETHODCALLTYPE SetHmenuProp(HMENU, DWORD, MSAAPROPID, VARIANT) override {
        return unexpected();
    }
    HRESULT STDMETHODCALLTYPE SetHmenuPropStr(HMENU, DWORD, MSAAPROPID, LPCWSTR) override {
        return unexpected();
    }
    HRESULT STDMETHODCALLTYPE SetHmenuPropServer(HMENU, DWORD, const MSAAPROPID*, int,
                                                 IAccPropServer*, AnnoScope) override {
        return unexpected();
    }
    HRESULT STDMETHODCALLTYPE ClearHmenuProps(HMENU, DWORD, const MSAAPROPID*, int) override {
        return unexpected();
    }
    HRESULT STDMETHODCALLTYPE ComposeHmenuIdentityString(HMENU, DWORD, BYTE**, DWORD*) override {
        return unexpected();
    }
    HRESULT STDMETHODCALLTYPE DecomposeHmenuIdentityString(const BYTE*, DWORD, HMENU*,
                                                           DWORD*) override {
        return unexpected();
    }

private:
    static HRESULT unexpected() {
        ADD_FAILURE() << "an annotation call the window has no use for";
        return E_NOTIMPL;
    }
};
#pragma GCC diagnostic pop

// COM on this thread, with `service` answering for the system's annotation
// service for as long as the object lives.
class ServiceInPlace {
public:
    explicit ServiceInPlace(RecordingService& service) {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        EXPECT_EQ(
            CoRegisterClassObject(CLSID_AccPropServices, static_cast<IClassFactory*>(&service),
                                  CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_),
            S_OK);
    }
    ~ServiceInPlace() {
        CoRevokeClassObject(cookie_);
        CoUninitialize();
    }

private:
    DWORD cookie_ = 0;
};

// A screen reader's first question, as oleacc and UI Automation ask it: an
// accessible object of the control, from the control itself.
void askAsAClient(HWND hwnd) {
    SendMessageW(hwnd, WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT));
}

// The service is started when a client first asks, whichever window it asks,
// and has every text before the client has its answer; until then nothing
// of it is started.
TEST(Annotations, TheServiceStartsAtAClientsFirstQuestionAndGetsEveryText) {
    struct Asked {
        const char* what;
        std::function<HWND(const MainForm&)> window;
    };
    const Asked cases[] = {
        {"the window", [](const MainForm& form) { return form.hwnd(); }},
        {"the text box", [](const MainForm& form) { return form.child("Text1", 0); }},
        {"the slider", [](const MainForm& form) { return form.child("Slider1", 0); }},
        {"an option", [](const MainForm& form) { return form.child("Option1", 2); }},
        {"the label", [](const MainForm& form) { return form.child("Label1", 0); }},
    };
    for (const Asked& asked : cases) {
        SCOPED_TRACE(asked.what);
        RecordingService service;
        ServiceInPlace inPlace(service);
        auto form = makeForm();
        form->show(SW_SHOWNORMAL);
        letTicksThrough(*form, 1);
        EXPECT_EQ(service.made, 0) << "started before any client asked";
        EXPECT_TRUE(service.set.empty());

        askAsAClient(asked.window(*form));
        EXPECT_EQ(service.made, 1);
        HWND text = form->child("Text1", 0);
        HWND slider = form->child("Slider1", 0);
        EXPECT_EQ(service.current(text, PROPID_ACC_NAME),
                  toWide(reference::accessibleName("Text1_0")));
        EXPECT_EQ(service.current(slider, PROPID_ACC_NAME),
                  toWide(reference::accessibleName("Slider1_0")));
        EXPECT_EQ(service.current(slider, PROPID_ACC_VALUE), L"10%");
        EXPECT_EQ(service.current(form->child("Option1", 0), PROPID_ACC_DESCRIPTION),
                  toWide(reference::kSelectedOptionDescriptions[0]));

        // Later questions find it started.
        const std::size_t calls = service.set.size();
        askAsAClient(slider);
        askAsAClient(form->hwnd());
        EXPECT_EQ(service.made, 1);
        EXPECT_EQ(service.set.size(), calls);
    }
}

TEST(Annotations, TheTextBoxAndTheSliderAreNamedInBulgarianAndNothingElse) {
    RecordingService service;
    ServiceInPlace inPlace(service);
    auto form = makeForm();
    askAsAClient(form->child("Text1", 0));
    HWND text = form->child("Text1", 0);
    HWND slider = form->child("Slider1", 0);
    EXPECT_EQ(service.latest(text, PROPID_ACC_NAME), toWide(reference::accessibleName("Text1_0")));
    EXPECT_EQ(service.latest(slider, PROPID_ACC_NAME),
              toWide(reference::accessibleName("Slider1_0")));
    // The frame, the options and the label are named by their captions; the
    // hidden box is never met.
    for (const Annotation& annotation : service.set) {
        if (IsEqualGUID(annotation.property, PROPID_ACC_NAME)) {
            EXPECT_TRUE(annotation.hwnd == text || annotation.hwnd == slider);
        }
    }
    EXPECT_FALSE(service.latest(form->child("Text1", 1), PROPID_ACC_NAME));
}

TEST(Annotations, TheSlidersValueIsTheShareInPercentAndFollowsEveryChange) {
    RecordingService service;
    ServiceInPlace inPlace(service);
    auto form = makeForm();
    HWND slider = form->child("Slider1", 0);
    askAsAClient(slider);
    EXPECT_EQ(service.latest(slider, PROPID_ACC_VALUE), L"10%");

    SendMessageW(form->child("Option1", 1), BM_CLICK, 0, 0);
    EXPECT_EQ(service.latest(slider, PROPID_ACC_VALUE), L"40%");

    // Timer1 puts the same share back ten times a second: no new annotation.
    const std::size_t calls = service.set.size();
    letTicksThrough(*form, 3);
    EXPECT_EQ(service.set.size(), calls);

    // The user's own move of the thumb is read out too.
    SendMessageW(slider, WM_KEYDOWN, VK_RIGHT, 1);
    SendMessageW(slider, WM_KEYUP, VK_RIGHT, static_cast<LPARAM>(0xC0000001u));
    ASSERT_GT(service.set.size(), calls);
    EXPECT_EQ(service.set[calls].text, L"41%");
}

// The selected option is described by its share, as a screen reader says it
// with the option; the others by nothing. However the selection changes, the
// descriptions follow it, and nothing else changes them.
TEST(Annotations, TheSelectedOptionIsDescribedByItsShareWhicheverWayItIsSelected) {
    const auto& shares = reference::kShares;
    const auto& descriptions = reference::kSelectedOptionDescriptions;
    RecordingService service;
    ServiceInPlace inPlace(service);
    auto form = makeForm();
    form->show(SW_SHOWNORMAL);
    askAsAClient(form->child("Option1", 0));
    const auto expectDescribed = [&](int selected) {
        for (int index = 0; index < 4; ++index) {
            const auto description =
                service.current(form->child("Option1", index), PROPID_ACC_DESCRIPTION);
            if (index == selected) {
                EXPECT_EQ(description, toWide(descriptions[index])) << index;
            } else {
                EXPECT_FALSE(description.has_value()) << index << " describes a share";
            }
        }
    };
    expectDescribed(0);  // Form_Load's selection

    struct Selection {
        const char* means;
        int index;
        std::function<void()> select;
    };
    const auto key = [&](WPARAM code) {
        HWND focus = GetFocus();
        PostMessageW(focus, WM_KEYDOWN, code, 1);
        PostMessageW(focus, WM_KEYUP, code, static_cast<LPARAM>(0xC0000001u));
    };
    const auto click = [&](int index) {
        return [&form, index] { SendMessageW(form->child("Option1", index), BM_CLICK, 0, 0); };
    };
    const Selection selections[] = {
        {"a click", 2, click(2)},
        {"a click", 3, click(3)},
        {"the down arrow, round the end", 0, [&] { key(VK_DOWN); }},
        {"the down arrow", 1, [&] { key(VK_DOWN); }},
        {"the up arrow", 0, [&] { key(VK_UP); }},
        {"a click on the selected option", 0, click(0)},
    };
    for (const Selection& selection : selections) {
        SCOPED_TRACE(std::string(selection.means) + " to option " +
                     std::to_string(selection.index));
        selection.select();
        ASSERT_TRUE(
            pumpUntil(*form, [&] { return sliderPosition(*form) == shares[selection.index]; }));
        expectDescribed(selection.index);
        // The ticks put the same share back, and the user moves the slider:
        // neither is a new selection or a new share.
        const std::size_t described = service.changesOf(PROPID_ACC_DESCRIPTION);
        letTicksThrough(*form, 2);
        EXPECT_EQ(service.changesOf(PROPID_ACC_DESCRIPTION), described);
        expectDescribed(selection.index);
    }
}

TEST(Annotations, ClearedWithTheWindowAndNotAskedAgainWhereRefused) {
    {
        RecordingService service;
        ServiceInPlace inPlace(service);
        auto form = makeForm();
        askAsAClient(form->hwnd());
        // Named, valued or described: the text box, the slider and the
        // option selected at load.
        const std::vector<HWND> annotated = {form->child("Text1", 0), form->child("Slider1", 0),
                                             form->child("Option1", 0)};
        form.reset();
        ASSERT_EQ(service.cleared.size(), annotated.size());
        for (const Clearing& clearing : service.cleared) {
            EXPECT_NE(std::find(annotated.begin(), annotated.end(), clearing.hwnd),
                      annotated.end());
            EXPECT_EQ(clearing.properties.size(), 3u);  // the name, the value, the description
        }
        for (HWND hwnd : annotated) {
            for (const GUID& property :
                 {PROPID_ACC_NAME, PROPID_ACC_VALUE, PROPID_ACC_DESCRIPTION}) {
                EXPECT_FALSE(service.current(hwnd, property).has_value());
            }
        }
    }
    {
        RecordingService service;
        service.answer = E_NOTIMPL;
        ServiceInPlace inPlace(service);
        auto form = makeForm();
        askAsAClient(form->child("Slider1", 0));
        SendMessageW(form->child("Option1", 3), BM_CLICK, 0, 0);
        EXPECT_EQ(service.set.size(), 1u) << "asked again after E_NOTIMPL";
        EXPECT_EQ(SendMessageW(form->child("Slider1", 0), TBM_GETPOS, 0, 0), 45);
    }
}

// ---- what the system's oleacc answers ------------------------------------------

struct Answer {
    HRESULT result;
    std::wstring text;
};

// The role and the state, as numbers (ROLE_SYSTEM_*, STATE_SYSTEM_*).
std::pair<long, long> roleAndState(HWND hwnd) {
    IAccessible* accessible = nullptr;
    if (FAILED(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                          reinterpret_cast<void**>(&accessible)))) {
        return {-1, -1};
    }
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    VARIANT role{};
    VARIANT state{};
    accessible->get_accRole(self, &role);
    accessible->get_accState(self, &state);
    accessible->Release();
    return {role.vt == VT_I4 ? role.lVal : -1, state.vt == VT_I4 ? state.lVal : -1};
}

Answer ask(HWND hwnd, bool value) {
    IAccessible* accessible = nullptr;
    if (FAILED(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                          reinterpret_cast<void**>(&accessible)))) {
        return {E_FAIL, L""};
    }
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    const HRESULT result =
        value ? accessible->get_accValue(self, &text) : accessible->get_accName(self, &text);
    Answer answer{result, text != nullptr ? std::wstring(text) : L""};
    SysFreeString(text);
    accessible->Release();
    return answer;
}

// Whether this system's annotation service takes annotations at all (Wine 8's
// answers E_NOTIMPL to every one).
HRESULT systemServiceAnswer() {
    IAccPropServices* service = nullptr;
    HRESULT result = CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IAccPropServices, reinterpret_cast<void**>(&service));
    if (FAILED(result)) {
        return result;
    }
    HWND scratch = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    result = service->SetHwndPropStr(scratch, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                     PROPID_ACC_NAME, L"x");
    MSAAPROPID name = PROPID_ACC_NAME;
    service->ClearHwndProps(scratch, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, &name, 1);
    DestroyWindow(scratch);
    service->Release();
    return result;
}

TEST(Oleacc, EveryControlAScreenReaderMeetsIsNamedInBulgarian) {
    std::optional<HRESULT> refused;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        const HRESULT service = systemServiceAnswer();
        auto form = makeForm();
        for (const layout::ControlProperties& entry : layout::kControls) {
            if (!entry.visible || entry.kind == layout::ControlKind::Timer) {
                continue;
            }
            HWND hwnd = form->child(entry.name, entry.index);
            const Answer name = ask(hwnd, false);
            const Answer value = ask(hwnd, true);
            const auto [role, state] = roleAndState(hwnd);
            std::printf("%s: name %08lx \"%s\", value %08lx \"%s\", role %ld, state %#lx\n",
                        layout::objectName(entry).c_str(), static_cast<unsigned long>(name.result),
                        narrow(name.text).c_str(), static_cast<unsigned long>(value.result),
                        entry.kind == layout::ControlKind::TextBox ? "(the text)"
                                                                   : narrow(value.text).c_str(),
                        role, static_cast<unsigned long>(state));
            if (!entry.accessibleName.empty() && FAILED(service)) {
                continue;  // named through the service, which takes nothing here
            }
            const std::string_view expected = reference::accessibleName(layout::objectName(entry));
            EXPECT_FALSE(expected.empty())
                << layout::objectName(entry) << ": no name in the reference";
            EXPECT_EQ(name.text, toWide(expected)) << layout::objectName(entry);
            if (entry.kind == layout::ControlKind::Slider) {
                EXPECT_EQ(value.text, L"10%");
            }
        }
        refused = FAILED(service) ? std::optional<HRESULT>(service) : std::nullopt;
    }
    CoUninitialize();
    if (refused) {
        // Every control named by its caption was checked above; the two that
        // only the annotation service names could not be.
        GTEST_SKIP() << "this system's annotation service answers " << std::hex
                     << static_cast<unsigned long>(*refused)
                     << ": the names of the text box and the slider, which only it gives, were "
                        "not checked";
    }
}

}  // namespace
