// Top-level windows and the save-file dialog.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/file_system.h"
#include "platform/toolkit/controls.h"

namespace platform {

enum class TBorderStyle { None, Single, Dialog, ToolWindow };

struct TBorderIcons {
  bool SystemMenu = false;  // the close box of the caption bar
  bool Minimize = false;
  bool Maximize = false;
};

enum : int { mrNone = 0, mrOk = 1, mrCancel = 2 };

class FormWindow;

class TForm : public TControlOn<FormWindow> {
 public:
  explicit TForm(const std::string& name);
  ~TForm() override;

  void SetCaption(const std::string& caption);
  std::string Caption() const;
  void SetClientSize(int width, int height);
  void SetBorder(TBorderStyle style, TBorderIcons icons);
  void SetStayOnTop(bool on_top);
  // Changes are drawn together, at most once per interval: one made sooner
  // after the last drawing shows when the interval is over. Uncovered parts
  // are drawn at once.
  void SetDrawingInterval(std::chrono::milliseconds interval);

  void Show();  // centred on the screen; to the front when already shown
  void Hide();
  // Hidden and shown again by the program alone, where the window manager
  // would not minimise the window: no showing or hiding of the form.
  void SetAside();
  void BringBack();
  // Back from minimised or set aside, where it was among the windows,
  // without the focus.
  void Restore();
  bool IsSetAside() const { return set_aside_; }
  void Close();  // the main window's close ends the program
  int ShowModal();
  void SetModalResult(int result);
  int ModalResult() const { return modal_result_; }

  TNotifyEvent OnShow;
  TNotifyEvent OnHide;

  // Creates a control of this window inside `parent` (the window itself or
  // one of its panels), named for tests and tools.
  template <typename Control>
  Control* Make(TControl& parent, const std::string& name) {
    auto control = std::make_unique<Control>(parent);
    control->SetName(name);
    Control* raw = control.get();
    controls_.push_back(std::move(control));
    return raw;
  }
  // Tab order of the given controls, in that order. At each showing of the
  // window the focus starts on the first of them.
  void SetTabOrder(std::initializer_list<TControl*> order);

 private:
  friend class FormWindow;
  void FocusFirstControl();
  void StayAboveOpener();

  TControl* first_control_ = nullptr;
  std::vector<std::unique_ptr<TControl>> controls_;
  int modal_result_ = mrNone;
  QEventLoop* modal_loop_ = nullptr;
  bool closing_ = false;
  bool set_aside_ = false;
};

class TSaveDialog : public TObject {
 public:
  explicit TSaveDialog(const std::string& name) : name_(name) {}
  // Runs the modal dialog; true when the user accepted a file name.
  bool Execute();
  // The name last accepted, a full path; empty at first.
  const std::string& FileName() const { return file_name_; }
  // The same path as the disk spells it: characters without a CP932 form
  // and literal "?" stay what they are.
  const NativePath& NativeFileName() const { return native_file_name_; }

 private:
  std::string name_;
  std::string file_name_;
  NativePath native_file_name_;
};

}  // namespace platform
