/*
 * Holds the process's single facade, which loads a form file and a resource file into a skin it
 * owns and remembers the control factory a program installs. CurrentFactory asks the facade for
 * that factory at each call and otherwise uses a default one, whose CreateControl turns a type id
 * into a control. A mutex guards the factory pointer and the list of skins. The facade does not
 * own the factory; the factory's destructor withdraws it.
 */
#include "platform/skin/skyloom.h"

#include <mutex>
#include <vector>

#include "platform/skin/skl_log.h"
#include "platform/skin/skl_skinfile.h"
#include "platform/win/files.h"
#include "platform/win/wstr.h"

namespace {

class Facade final : public CSkyloomFacade {
 public:
  void SetControlFactory(CSKLControlFactoryCom* factory) override {
    std::lock_guard<std::mutex> lock(mu_);
    factory_ = factory;
  }
  void SetWriteLogFn(SkinLogFn fn) override { skl::SetLogFn(fn); }

  CSKLRes* OpenSkinW(LPCWSTR sklPath, LPCWSTR sknPath, int, int, int) override {
    if (!sklPath || !sknPath) return nullptr;
    // The local `skl` does not hide the namespace in the calls below: a name before :: is looked
    // up only among namespaces and types.
    const std::string skl = platform::NativePath(sklPath), skn = platform::NativePath(sknPath);
    auto forms = skl::ReadFormFile(skl);
    if (!forms) return nullptr;
    auto resources = skl::ReadResourceFile(skn);
    if (!resources) return nullptr;
    // Image files are named relative to the resource file.
    const size_t slash = skn.rfind('/');
    // The slash stays on, so a file name can be appended directly: "a/b.skn" gives "a/", a bare
    // "b.skn" gives an empty string.
    std::string dir = slash == std::string::npos ? std::string() : skn.substr(0, slash + 1);
    auto res = std::make_unique<CSKLRes>(std::move(forms), std::move(resources), std::move(dir));
    // Locked only now, so that reading the files does not hold up other threads.
    std::lock_guard<std::mutex> lock(mu_);
    skins_.push_back(std::move(res));
    // The pointer stays valid as the vector grows, since only the unique_ptrs move, not the skins.
    return skins_.back().get();
  }

  CSKLControlFactoryCom* factory() {
    std::lock_guard<std::mutex> lock(mu_);
    return factory_;
  }
  void Forget(CSKLControlFactoryCom* factory) {
    std::lock_guard<std::mutex> lock(mu_);
    // A factory that was replaced earlier must not remove its successor when it dies.
    if (factory_ == factory) factory_ = nullptr;
  }

 private:
  std::mutex mu_;
  CSKLControlFactoryCom* factory_ = nullptr;
  std::vector<std::unique_ptr<CSKLRes>> skins_;  // opened skins live until the process ends
};

Facade& TheFacade() {
  static auto* facade = new Facade();  // never destroyed: forms may outlive static destruction
  return *facade;
}

}  // namespace

CSkyloomFacade* SKLGetSKLFacade() {
  return &TheFacade();
}

CSKLControlFactoryCom::~CSKLControlFactoryCom() {
  TheFacade().Forget(this);
}

std::unique_ptr<CSkinObjResBaseCom> CSKLControlFactoryCom::CreateControl(int type) {
  switch (type) {
    case SKL_TYPE_BUTTON: return std::make_unique<CSKLButtonCom>();
    case SKL_TYPE_CHECKBOX: return std::make_unique<CSKLCheckBoxCom>();
    case SKL_TYPE_COMBOBOX: return std::make_unique<CSKLComboBoxCom>();
    case SKL_TYPE_FORM: return std::make_unique<CSKLFormCom>();
    case SKL_TYPE_SIMPLEEDIT: return std::make_unique<CSKLSimpleEditCom>();
    case SKL_TYPE_ANIMATION: return std::make_unique<CSKLAnimationCom>();
    case SKL_TYPE_RADIOBOX: return std::make_unique<CSklRadioBoxCom>();
    case SKL_TYPE_PROGRESS: return std::make_unique<CSKLProgressCom>();
    case SKL_TYPE_SLIDER: return std::make_unique<CSKLSliderbarCom>();
    case SKL_TYPE_STATIC: return std::make_unique<CSKLStaticCom>();
    case SKL_TYPE_TAB: return std::make_unique<CSKLTabCtrlCom>();
    case SKL_TYPE_LOGO: return std::make_unique<CSKLLogoObjCom>();
    case SKL_TYPE_SHOWRICHEDIT: return std::make_unique<CSKLShowRichEditCom>();
    case SKL_TYPE_RICHEDIT: return std::make_unique<CSKLRichEditCom>();
    case SKL_TYPE_LISTCTRL: return std::make_unique<CSKLVQListCtrlCom>();
    case SKL_TYPE_FREEDRAW: return std::make_unique<CSKLFreeDrawCom>();
    case SKL_TYPE_SCROLLCONTAINER: return std::make_unique<CSKLScrollContainerCom>();
    default: return nullptr;
  }
}

namespace skl {
CSKLControlFactoryCom& CurrentFactory() {
  // Its destructor runs at exit and calls the facade, which works because the facade is never
  // destroyed.
  static CSKLControlFactoryCom fallback;
  CSKLControlFactoryCom* f = TheFacade().factory();
  return f ? *f : fallback;
}
}  // namespace skl
