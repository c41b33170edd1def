// Controls of the program's windows, on the window toolkit. Every text is
// CP932; every position and size is in pixels relative to the parent.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/lists/list_items.h"
#include "platform/picture/picture.h"

class QCheckBox;
class QEventLoop;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QWidget;

namespace platform {

class TObject {
 public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

enum class TColor : std::uint32_t {
  clBlack = 0x000000,
  clGray = 0x808080,
  clGrayText = 0x6D6D6D,
  clWindow = 0xFFFFFF,
  clRed = 0xFF0000,
  clBlue = 0x0000FF,
  clYellow = 0xFFFF00,
  cl3DLight = 0xE3E3E3,
  clBtnFace = 0xF0F0F0,
};
using enum TColor;

// Font height as the layout tables give it: negative for the character
// height in pixels.
struct TFont {
  std::string Name;  // CP932; "ＭＳ Ｐゴシック" maps to a proportional gothic
  int Height = -12;
  bool Bold = false;
  TColor Color = clBlack;
};

class TControl : public TObject {
 public:
  explicit TControl(QWidget* widget) : widget_(widget) {}
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  void SetName(const std::string& name);
  void SetBounds(int left, int top, int width, int height);
  void SetVisible(bool visible);
  bool Visible() const;
  void SetEnabled(bool enabled);
  bool Enabled() const;
  void SetFont(const TFont& font);
  void SetFontColor(TColor color);  // the colour alone, the font stays
  void SetColor(TColor color);
  TColor Color() const { return color_; }
  TColor FontColor() const { return font_color_; }

  // The toolkit widget, for the platform layer and for tests.
  QWidget* Widget() const { return widget_; }

 private:
  QWidget* widget_;
  TColor color_ = clBtnFace;
  TColor font_color_ = clBlack;
};

// A control on a toolkit widget of one kind, which it reaches as that kind.
// The constructor is used where that kind is known in full.
template <typename QtWidget>
class TControlOn : public TControl {
 protected:
  explicit TControlOn(QtWidget* widget) : TControl(widget), own_(widget) {}
  QtWidget* Own() const { return own_; }

 private:
  QtWidget* own_;
};

class TButton : public TControlOn<QPushButton> {
 public:
  explicit TButton(TControl& parent);
  void SetCaption(const std::string& caption);
  std::string Caption() const;
  // The default button is pressed by Enter anywhere in its window.
  void SetDefault(bool is_default);
  bool Default() const { return default_; }
  void Click();

  TNotifyEvent OnClick;

 private:
  bool default_ = false;
};

class TLabel : public TControlOn<QLabel> {
 public:
  explicit TLabel(TControl& parent);
  void SetCaption(const std::string& caption);
  std::string Caption() const;
  void SetWordWrap(bool wrap);
  void SetAlignBottom(bool bottom);  // text at the bottom edge
};

enum class TBevelCut { None, Lowered, Raised };

class TPanel : public TControlOn<QFrame> {
 public:
  explicit TPanel(TControl& parent);
  void SetBevel(TBevelCut cut, int width);
  void SetSingleBorder();
};

class TImage : public TControlOn<QLabel> {
 public:
  explicit TImage(TControl& parent);
  void SetPicture(std::shared_ptr<const TPicture> picture);
  // The picture of another image, with what that image already drew of it.
  void CopyPicture(const TImage& from);
  const std::shared_ptr<const TPicture>& Picture() const { return picture_; }

 private:
  std::shared_ptr<const TPicture> picture_;
};

enum : std::uint16_t { VK_RETURN = 13 };
struct TShiftState {
  bool Shift = false;
  bool Ctrl = false;
  bool Alt = false;
};
using TKeyEvent = std::function<void(TObject* Sender, std::uint16_t& Key, TShiftState Shift)>;

class TEdit : public TControlOn<QLineEdit> {
 public:
  explicit TEdit(TControl& parent);
  void SetText(const std::string& text);
  std::string Text() const;

  TKeyEvent OnKeyUp;
};

class TCheckBox : public TControlOn<QCheckBox> {
 public:
  explicit TCheckBox(TControl& parent);
  void SetCaption(const std::string& caption);
  void SetChecked(bool checked);
  bool Checked() const;
  void SetGrayed();  // the third state
};

class ComboWidget;
class ItemsModel;

class TComboBox : public TControlOn<ComboWidget> {
 public:
  explicit TComboBox(TControl& parent);
  void SetText(const std::string& text);
  std::string Text() const;
  // Emptying the items keeps the text the box shows.
  TStrings& Items();
  // The current item, as long as the box shows its text; else -1. Of items
  // that look alike, the one chosen.
  int ItemIndex() const;
  void SetItemIndex(int index);

 private:
  ItemsModel* model_;  // owned by the widget
};

class TListBox : public TControlOn<QListView> {
 public:
  explicit TListBox(TControl& parent);
  TStrings& Items();
  void SetSorted(bool sorted);
  void SetMultiSelect(bool multi);  // extended selection with Shift and Ctrl
  void SetItemHeight(int height);
  bool Selected(int index) const;
  void SetSelected(int index, bool selected);

 private:
  ItemsModel* model_;  // owned by the widget
};

}  // namespace platform
