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

Annotations::Apartment::~Apartment() {
    if (uninitialize != nullptr) {
        uninitialize();
    }
}

void Annotations::Release::operator()(IAccPropServices* service) const {
    service->Release();
}

Annotations::Annotations() : ole32_{LoadLibraryW(L"ole32.dll")} {
    const auto initialize = systemFunction<CoInitializeExFunction>(ole32_.module, "CoInitializeEx");
    const auto create = systemFunction<CoCreateInstanceFunction>(ole32_.module, "CoCreateInstance");
    const auto uninitialize =
        systemFunction<CoUninitializeFunction>(ole32_.module, "CoUninitialize");
    if (initialize == nullptr || create == nullptr || uninitialize == nullptr) {
        return;
    }
    // S_FALSE: COM was started on this thread already; it is still counted.
    if (SUCCEEDED(initialize(nullptr, COINIT_APARTMENTTHREADED))) {
        com_.uninitialize = uninitialize;
    }
    void* service = nullptr;
    if (SUCCEEDED(create(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                         &service))) {
        service_.reset(static_cast<IAccPropServices*>(service));
    }
}

Annotations::~Annotations() {
    clear();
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
    } else if (service_ && control != nullptr) {
        MSAAPROPID property = PROPID_ACC_DESCRIPTION;
        service_->ClearHwndProps(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, &property,
                                 1);
    }
}

void Annotations::set(HWND control, const GUID& property, std::string_view text) {
    if (!service_ || control == nullptr) {
        return;
    }
    const std::wstring wide = toWide(text);
    const HRESULT result = service_->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT),
                                                    CHILDID_SELF, property, wide.c_str());
    if (result == E_NOTIMPL) {
        // A service that takes no annotation at all is not asked again.
        clear();
        service_.reset();
        return;
    }
    if (SUCCEEDED(result) &&
        std::find(annotated_.begin(), annotated_.end(), control) == annotated_.end()) {
        annotated_.push_back(control);
    }
}

void Annotations::clear() {
    if (service_) {
        MSAAPROPID properties[] = {PROPID_ACC_NAME, PROPID_ACC_VALUE, PROPID_ACC_DESCRIPTION};
        for (HWND control : annotated_) {
            service_->ClearHwndProps(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                     properties, static_cast<int>(std::size(properties)));
        }
    }
    annotated_.clear();
}
