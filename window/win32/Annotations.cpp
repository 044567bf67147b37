/*
 * Stores what assistive technology is to read for each control and passes it to the system's
 * annotation service once there is one. Before connect() the set calls only fill texts_; connect()
 * replays that list, and later texts go straight on through give(). annotated_ holds the controls
 * for which the service accepted a text, so that withdraw() knows where to clear. The destructor
 * clears while the service is still held, before the members release it.
 */
#include "Annotations.h"

// The GUIDs of the annotation service and of its properties are defined in
// this file alone.
#include <initguid.h>

#include <oleacc.h>

#include <algorithm>
#include <string>

#include "SystemCall.h"
#include "WideText.h"

namespace {

using CoInitializeExFunction = HRESULT(WINAPI*)(void*, DWORD);
using CoUninitializeFunction = void(WINAPI*)();
using CoCreateInstanceFunction = HRESULT(WINAPI*)(REFCLSID, IUnknown*, DWORD, REFIID, void**);

}  // namespace

Annotations::Library::~Library() {
    if (module != nullptr) {
        FreeLibrary(module);
    }
}

// The pointer leads into ole32.dll, so the module must still be loaded here. Null means that
// CoInitializeEx did not succeed, and there is no start to balance.
Annotations::Apartment::~Apartment() {
    if (uninitialize != nullptr) {
        uninitialize();
    }
}

// A COM object is given back by its reference count, never by delete.
void Annotations::Release::operator()(IAccPropServices* service) const {
    service->Release();
}

Annotations::~Annotations() {
    clear();
}

void Annotations::connect() {
    if (connected_) {
        return;
    }
    // Set before the attempt, so that a failed start is not repeated at every further request.
    connected_ = true;
    ole32_.module = LoadLibraryW(L"ole32.dll");
    const auto initialize = systemFunction<CoInitializeExFunction>(ole32_.module, "CoInitializeEx");
    const auto create = systemFunction<CoCreateInstanceFunction>(ole32_.module, "CoCreateInstance");
    const auto uninitialize =
        systemFunction<CoUninitializeFunction>(ole32_.module, "CoUninitialize");
    // CoUninitialize is required before COM is started, as a start could not be balanced without
    // it.
    if (initialize == nullptr || create == nullptr || uninitialize == nullptr) {
        return;
    }
    // S_FALSE: COM was started on this thread already; it is still counted.
    if (SUCCEEDED(initialize(nullptr, COINIT_APARTMENTTHREADED))) {
        // Stays null when the start fails, as with RPC_E_CHANGED_MODE on a thread that already has
        // the other threading model; creating the service is tried even then.
        com_.uninitialize = uninitialize;
    }
    void* service = nullptr;
    if (FAILED(create(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                      &service))) {
        return;
    }
    service_.reset(static_cast<IAccPropServices*>(service));
    for (const Text& text : texts_) {
        give(text);
        // give() drops the service on E_NOTIMPL, and another round would call through a null
        // pointer.
        if (!service_) {
            break;  // refused
        }
    }
}

void Annotations::setName(HWND control, std::string_view name) {
    set(control, PROPID_ACC_NAME, name);
}

void Annotations::setValue(HWND control, std::string_view value) {
    set(control, PROPID_ACC_VALUE, value);
}

void Annotations::setDescription(HWND control, std::string_view description) {
    if (!description.empty()) {
        set(control, PROPID_ACC_DESCRIPTION, description);
        return;
    }
    if (control == nullptr) {
        return;
    }
    // Drops the stored text as well, or a later connect() would bring the old description back.
    // The control's name and value stay.
    std::erase_if(texts_, [control](const Text& text) {
        return text.control == control && IsEqualGUID(*text.property, PROPID_ACC_DESCRIPTION);
    });
    if (service_) {
        MSAAPROPID property = PROPID_ACC_DESCRIPTION;
        service_->ClearHwndProps(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, &property,
                                 1);
    }
}

// Keeps one entry for each pair of control and property: a value "10%" followed by "20%" leaves
// only "20%". The address of `property` is stored, so it must be a constant that outlives the
// entry, as the PROPID values are, and not a temporary.
void Annotations::set(HWND control, const GUID& property, std::string_view text) {
    if (control == nullptr) {
        return;
    }
    const auto kept = std::find_if(texts_.begin(), texts_.end(), [&](const Text& each) {
        return each.control == control && IsEqualGUID(*each.property, property);
    });
    Text& now = kept != texts_.end() ? *kept : texts_.emplace_back(Text{control, &property, {}});
    now.text = toWide(text);
    if (service_) {
        give(now);
    }
}

// Needs a service. A failure other than E_NOTIMPL leaves both the service and the stored text in
// place.
void Annotations::give(const Text& text) {
    const HRESULT result =
        service_->SetHwndPropStr(text.control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                 *text.property, text.text.c_str());
    if (result == E_NOTIMPL) {
        // A service that takes no annotation at all is not asked again.
        withdraw();
        // Comes after withdraw(), which still needs the service. With connected_ set, no new one
        // is started, and later texts are only stored.
        service_.reset();
        return;
    }
    // A control with both a name and a description is listed once, since withdraw() clears all its
    // properties together.
    if (SUCCEEDED(result) &&
        std::find(annotated_.begin(), annotated_.end(), text.control) == annotated_.end()) {
        annotated_.push_back(text.control);
    }
}

void Annotations::clear() {
    withdraw();
    texts_.clear();
}

void Annotations::withdraw() {
    if (service_) {
        MSAAPROPID properties[] = {PROPID_ACC_NAME, PROPID_ACC_VALUE, PROPID_ACC_DESCRIPTION};
        for (HWND control : annotated_) {
            service_->ClearHwndProps(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                     properties, static_cast<int>(std::size(properties)));
        }
    }
    // Emptied with or without a service, so a second call, such as the destructor's after clear(),
    // touches no window that is gone by then.
    annotated_.clear();
}
