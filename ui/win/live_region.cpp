#include "ui/win/live_region.h"

#include <oleacc.h>

#include <utility>

#include "ui/win/system_library.h"

namespace zapotine::win {

namespace {

// Not in every SDK's headers or libraries: UI Automation's LiveSetting property and its
// "polite" value, the property service.
constexpr GUID kLiveSettingProperty = {
    0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
constexpr LONG kPolite = 1;
constexpr GUID kAccPropServicesInterface = {
    0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};
constexpr GUID kAccPropServicesClass = {
    0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};

// The accessibility property service, created through COM as its documentation asks, on a
// thread that entered COM. COM's DLL is loaded only now, once the first title is whole,
// rather than at every start.
IAccPropServices* CreatePropertyServices() {
  auto* const create = SystemFunction<kCoCreateInstance>();
  if (create == nullptr) {
    return nullptr;
  }
  IAccPropServices* services = nullptr;
  if (FAILED(create(kAccPropServicesClass, nullptr, CLSCTX_INPROC_SERVER, kAccPropServicesInterface,
                    reinterpret_cast<void**>(&services)))) {
    return nullptr;
  }
  return services;
}

}  // namespace

void LiveRegion::Release::operator()(IAccPropServices* services) const {
  services->Release();
}

LiveRegion::~LiveRegion() {
  Forget();
}

void LiveRegion::MarkPolite() {
  marked_ = true;
  auto* const enterCom = SystemFunction<kCoInitializeEx>();
  if (enterCom == nullptr) {
    return;
  }
  // A window's thread is a single-threaded apartment. One already in COM otherwise
  // (RPC_E_CHANGED_MODE) can still create the service, but must not leave what it did not enter.
  const HRESULT entered = enterCom(nullptr, COINIT_APARTMENTTHREADED);
  enteredCom_ = SUCCEEDED(entered);
  if (FAILED(entered) && entered != RPC_E_CHANGED_MODE) {
    return;
  }
  services_.reset(CreatePropertyServices());
  if (!services_) {
    return;
  }
  VARIANT polite{};
  polite.vt = VT_I4;
  polite.lVal = kPolite;
  if (FAILED(services_->SetHwndProp(control_, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                    kLiveSettingProperty, polite))) {
    services_.reset();
  }
}

void LiveRegion::Announce() {
  if (!marked_) {
    MarkPolite();
  }
  NotifyWinEvent(EVENT_OBJECT_LIVEREGIONCHANGED, control_, OBJID_CLIENT, CHILDID_SELF);
}

void LiveRegion::Forget() {
  if (services_) {
    const MSAAPROPID property = kLiveSettingProperty;
    services_->ClearHwndProps(control_, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, &property,
                              1);
    services_.reset();
  }
  if (std::exchange(enteredCom_, false)) {
    SystemFunction<kCoUninitialize>()();
  }
}

}  // namespace zapotine::win
