/*
 * Implements the program's controls as thin wrappers over Qt widgets: each constructor makes its
 * widget as a child of the parent control's widget, and the setters and getters then work on that
 * widget. Text crosses between the program's strings and Qt's through ToQt and FromQt. Lists and
 * combo boxes keep their items in an ItemsModel, which the Qt view reads through rowCount and data
 * while the program changes it through Items(). Button clicks and key releases go the other way,
 * from Qt to OnClick and OnKeyUp, and run inside Application->Guard, so the application object
 * must exist by then.
 */
#include "platform/toolkit/controls.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QPushButton>
#include <QStyledItemDelegate>

#include "platform/toolkit/application.h"
#include "platform/toolkit/items_model.h"
#include "platform/toolkit/qt_text.h"

namespace platform {

// An editable combo box whose current item is always the one its text
// shows, or none: the arrow keys and the wheel go on from the text shown.
class ComboWidget : public QComboBox {
 public:
  explicit ComboWidget(QWidget* parent) : QComboBox(parent) {}

  // Makes the current item the one showing the edit text, keeping the text.
  void FollowText() {
    const QString text = currentText();
    // An item already showing the text is kept, so among items that look alike the one chosen
    // stays chosen.
    if (currentIndex() >= 0 && itemText(currentIndex()) == text) return;
    // With no match findText gives -1, which leaves the box without a current item.
    setCurrentIndex(findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    // Changing the index writes the item's text into the edit field, and -1 empties it, so typed
    // text has to be put back.
    if (currentText() != text) setEditText(text);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    switch (event->key()) {
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
        // The base class steps from the current index, not from the text, so the index must be
        // brought up to date before it sees the key.
        FollowText();
        break;
      default:
        break;
    }
    QComboBox::keyPressEvent(event);
  }
  void wheelEvent(QWheelEvent* event) override {
    FollowText();
    QComboBox::wheelEvent(event);
  }
  void showPopup() override {
    FollowText();
    QComboBox::showPopup();
  }
};

namespace {

void SetBackground(QWidget* widget, TColor color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, ToQtColor(color));
  // Which role a widget paints its background with depends on its kind: Base for text fields and
  // lists, Button for buttons, Window for the rest.
  palette.setColor(QPalette::Base, ToQtColor(color));
  palette.setColor(QPalette::Button, ToQtColor(color));
  widget->setPalette(palette);
  // Labels and frames paint no background of their own without this.
  widget->setAutoFillBackground(true);
}

// A disabled control keeps the disabled grey.
void SetForeground(QWidget* widget, TColor color) {
  QPalette palette = widget->palette();
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    for (auto group : {QPalette::Active, QPalette::Inactive}) palette.setColor(group, role, ToQtColor(color));
  }
  widget->setPalette(palette);
}

class EditWidget : public QLineEdit {
 public:
  EditWidget(QWidget* parent, TEdit& edit) : QLineEdit(parent), edit_(edit) {}

 protected:
  void keyReleaseEvent(QKeyEvent* event) override {
    QLineEdit::keyReleaseEvent(event);
    // Qt also sends releases while a key is held down and repeating; skipping them leaves one call
    // for each real release.
    if (!edit_.OnKeyUp || event->isAutoRepeat()) return;
    std::uint16_t key = VirtualKey(event->key());
    TShiftState shift{(event->modifiers() & Qt::ShiftModifier) != 0, (event->modifiers() & Qt::ControlModifier) != 0,
                      (event->modifiers() & Qt::AltModifier) != 0};
    // An exception from the handler must not travel up through Qt's event code; Guard catches it
    // and shows it.
    Application->Guard([&] { edit_.OnKeyUp(&edit_, key, shift); });
  }

 private:
  static std::uint16_t VirtualKey(int qt_key) {
    // The main Enter key and the keypad's have different Qt codes but reach handlers as one key.
    // Letters and digits keep their value: Qt::Key_A is 0x41 and stays 0x41.
    if (qt_key == Qt::Key_Return || qt_key == Qt::Key_Enter) return VK_RETURN;
    return static_cast<std::uint16_t>(qt_key & 0xFFFF);
  }
  TEdit& edit_;
};

// The items of an editable combo box: changing them leaves the text the box
// shows as it was.
class ComboItemsModel : public ItemsModel {
 public:
  explicit ComboItemsModel(ComboWidget* box) : ItemsModel(box), box_(box) {}

 protected:
  void BeforeChange() override { text_ = box_->currentText(); }
  void AfterChange() override {
    // After a change the old index may point at another row. Clearing it first makes FollowText
    // search afresh for the saved text, so the current item is the first match or none.
    box_->setCurrentIndex(-1);
    box_->setEditText(text_);
    box_->FollowText();
  }

 private:
  ComboWidget* box_;
  QString text_;
};

// Rows as high as the list's item height, and never lower than a line of
// its font: the bottoms of g, y and p and the underscores stay inside their
// row at every font size and screen scale.
class ListRows : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The base class returns the model's SizeHintRole when there is one. With an item height of 12
    // and a font 15 pixels high, the row becomes 15.
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), option.fontMetrics.height()));
    return size;
  }
};

}  // namespace

// ---- list model ------------------------------------------------------------

int ItemsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : items_.Count(); }

QVariant ItemsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= items_.Count()) return {};
  if (role == Qt::DisplayRole || role == Qt::EditRole) {
    return ToQt(ShownForm(items_[index.row()]));
  }
  // A width of -1 sets no width. With no item height set, the role stays empty and the delegate
  // measures the row from its contents.
  if (role == Qt::SizeHintRole && item_height_ > 0) return QSize(-1, item_height_);
  return {};
}

// ---- TControl --------------------------------------------------------------

void TControl::SetName(const std::string& name) { widget_->setObjectName(QString::fromStdString(name)); }

void TControl::SetBounds(int left, int top, int width, int height) { widget_->setGeometry(left, top, width, height); }

void TControl::SetVisible(bool visible) { widget_->setVisible(visible); }

// Qt counts the parents too: a control on a hidden window reads as not visible even after
// SetVisible(true).
bool TControl::Visible() const { return widget_->isVisible(); }

void TControl::SetEnabled(bool enabled) { widget_->setEnabled(enabled); }

// This also reads false while the window around the control is disabled, as EnableFormsExcept does
// to the other windows.
bool TControl::Enabled() const { return widget_->isEnabled(); }

// The font brings its own colour, so a colour set earlier with SetFontColor is replaced.
void TControl::SetFont(const TFont& font) {
  widget_->setFont(ToQtFont(font));
  SetFontColor(font.Color);
}

void TControl::SetFontColor(TColor color) {
  font_color_ = color;
  SetForeground(widget_, color);
}

void TControl::SetColor(TColor color) {
  color_ = color;
  SetBackground(widget_, color);
}

// ---- TButton ---------------------------------------------------------------

TButton::TButton(TControl& parent) : TControlOn(new QPushButton(parent.Widget())) {
  auto* button = Own();
  // In a dialog Qt makes push buttons auto-default, and Enter would then press whichever has the
  // focus; only SetDefault chooses the default button here.
  button->setAutoDefault(false);
  button->setFocusPolicy(Qt::StrongFocus);
  QObject::connect(button, &QPushButton::clicked, [this] {
    // OnClick is looked up at the time of the click, so it may be set, replaced or cleared after
    // construction.
    if (OnClick) Application->Guard([this] { OnClick(this); });
  });
}

void TButton::SetCaption(const std::string& caption) { Own()->setText(ToQt(caption)); }

std::string TButton::Caption() const { return FromQt(Own()->text()); }

void TButton::SetDefault(bool is_default) {
  default_ = is_default;
  Own()->setDefault(is_default);
}

// Takes the same path as a user's click, through the clicked signal to OnClick; a disabled button
// does nothing.
void TButton::Click() { Own()->click(); }

// ---- TLabel ----------------------------------------------------------------

TLabel::TLabel(TControl& parent) : TControlOn(new QLabel(parent.Widget())) {
  Own()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TLabel::SetCaption(const std::string& caption) { Own()->setText(ToQt(caption)); }

std::string TLabel::Caption() const { return FromQt(Own()->text()); }

void TLabel::SetWordWrap(bool wrap) { Own()->setWordWrap(wrap); }

void TLabel::SetAlignBottom(bool bottom) {
  Own()->setAlignment(Qt::AlignLeft | (bottom ? Qt::AlignBottom : Qt::AlignTop));
}

// ---- TPanel ----------------------------------------------------------------

TPanel::TPanel(TControl& parent) : TControlOn(new QFrame(parent.Widget())) {
  Own()->setFrameStyle(QFrame::Panel | QFrame::Raised);
}

void TPanel::SetBevel(TBevelCut cut, int width) {
  auto* frame = Own();
  frame->setFrameShape(cut == TBevelCut::None ? QFrame::NoFrame : QFrame::Panel);
  // A cut other than Lowered gets the raised shadow; for None it has no effect, as no frame is
  // drawn.
  frame->setFrameShadow(cut == TBevelCut::Lowered ? QFrame::Sunken : QFrame::Raised);
  frame->setLineWidth(width);
}

// Replaces the shape and shadow set by SetBevel but not the line width, which stays as last set.
void TPanel::SetSingleBorder() { Own()->setFrameStyle(QFrame::Box | QFrame::Plain); }

// ---- TImage ----------------------------------------------------------------

TImage::TImage(TControl& parent) : TControlOn(new QLabel(parent.Widget())) {}

void TImage::SetPicture(std::shared_ptr<const TPicture> picture) {
  // The picture is shared, not copied; a null one empties the label.
  picture_ = std::move(picture);
  if (picture_) {
    Own()->setPixmap(QPixmap::fromImage(ToQtImage(*picture_)));
  } else {
    Own()->clear();
  }
}

void TImage::CopyPicture(const TImage& from) {
  picture_ = from.picture_;
  // Reuses the pixmap already converted for the other image, so one picture shown in many places
  // is converted once.
  Own()->setPixmap(from.Own()->pixmap());
}

// ---- TEdit -----------------------------------------------------------------

TEdit::TEdit(TControl& parent) : TControlOn(new EditWidget(parent.Widget(), *this)) {}

void TEdit::SetText(const std::string& text) { Own()->setText(ToQt(text)); }

std::string TEdit::Text() const { return FromQt(Own()->text()); }

// ---- TCheckBox -------------------------------------------------------------

TCheckBox::TCheckBox(TControl& parent) : TControlOn(new QCheckBox(parent.Widget())) {}

void TCheckBox::SetCaption(const std::string& caption) { Own()->setText(ToQt(caption)); }

void TCheckBox::SetChecked(bool checked) { Own()->setChecked(checked); }

// The grayed state counts as not checked.
bool TCheckBox::Checked() const { return Own()->checkState() == Qt::Checked; }

void TCheckBox::SetGrayed() {
  auto* box = Own();
  box->setTristate(true);
  box->setCheckState(Qt::PartiallyChecked);
}

// ---- TComboBox -------------------------------------------------------------

TComboBox::TComboBox(TControl& parent) : TControlOn(new ComboWidget(parent.Widget())) {
  auto* box = Own();
  box->setEditable(true);
  // Otherwise Enter in the edit field would add the typed text to the items.
  box->setInsertPolicy(QComboBox::NoInsert);
  model_ = new ComboItemsModel(box);
  box->setModel(model_);
}

void TComboBox::SetText(const std::string& text) {
  auto* box = Own();
  box->setEditText(ToQt(text));
  // Text that matches an item makes it current; other text stays in the field with no item chosen.
  box->FollowText();
}

// The exact text of the chosen item, whatever form the box shows it in;
// else the text typed.
std::string TComboBox::Text() const {
  const int chosen = ItemIndex();
  if (chosen >= 0) return std::string(model_->Items()[chosen]);
  return FromQt(Own()->currentText());
}

TStrings& TComboBox::Items() { return model_->Items(); }

int TComboBox::ItemIndex() const {
  auto* box = Own();
  const int index = box->currentIndex();
  // Qt keeps the current index while the user types over the item's text, so the two are compared.
  // With "B" chosen at index 1 and the field edited to "Bx", this gives -1 and Text() returns
  // "Bx".
  return index >= 0 && box->itemText(index) == box->currentText() ? index : -1;
}

// Also puts the item's text in the edit field; -1 empties it.
void TComboBox::SetItemIndex(int index) { Own()->setCurrentIndex(index); }

// ---- TListBox --------------------------------------------------------------

constexpr int kLayoutBatch = 20000;

TListBox::TListBox(TControl& parent) : TControlOn(new QListView(parent.Widget())) {
  auto* view = Own();
  model_ = new ItemsModel(view);
  view->setModel(model_);
  view->setItemDelegate(new ListRows(view));
  // Lets the view measure one row and use its size for the rest, instead of asking the delegate
  // about each row of a long list.
  view->setUniformItemSizes(true);
  // A long list is laid out a batch at a time between passes of the message
  // loop: the window shows at once, and the messages keep flowing.
  view->setLayoutMode(QListView::Batched);
  // A list of 50000 items is laid out in three passes: 20000, 20000 and 10000.
  view->setBatchSize(kLayoutBatch);
  // Long rows are not shortened with dots; the horizontal scroll bar reaches their ends.
  view->setTextElideMode(Qt::ElideNone);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

TStrings& TListBox::Items() { return model_->Items(); }

void TListBox::SetSorted(bool sorted) { model_->Items().SetSorted(sorted); }

void TListBox::SetMultiSelect(bool multi) {
  Own()->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TListBox::SetItemHeight(int height) { model_->SetItemHeight(height); }

bool TListBox::Selected(int index) const {
  return Own()->selectionModel()->isSelected(model_->index(index));
}

void TListBox::SetSelected(int index, bool selected) {
  // Select adds the row to those already selected and Deselect takes out just this one; other rows
  // keep their state.
  Own()->selectionModel()->select(model_->index(index),
                                 selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

}  // namespace platform
