// Inside the platform layer only: the lines of a TStrings as a list model.
#pragma once

#include <QAbstractListModel>

#include "platform/lists/list_items.h"

namespace platform {

// Passes the changes of its TStrings on to the attached Qt views. Each Begin call needs its
// matching End, or the views are left in the middle of a change.
class ItemsModel : public QAbstractListModel, public ItemsView {
 public:
  explicit ItemsModel(QObject* owner) : QAbstractListModel(owner), items_(*this) {}
  TStrings& Items() { return items_; }
  void SetItemHeight(int height) { item_height_ = height; }

  int rowCount(const QModelIndex& parent) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // BeforeChange runs before Qt hears of the change and AfterChange once it is complete, so
  // overrides never act halfway through.
  void BeginReset() override {
    BeforeChange();
    beginResetModel();
  }
  void EndReset() override {
    endResetModel();
    AfterChange();
  }
  // Both ends are inclusive: one line inserted at 3 is first 3, last 3.
  void BeginInsert(int first, int last) override {
    BeforeChange();
    beginInsertRows(QModelIndex(), first, last);
  }
  void EndInsert() override {
    endInsertRows();
    AfterChange();
  }

 protected:
  virtual void BeforeChange() {}
  virtual void AfterChange() {}

 private:
  TStrings items_;
  int item_height_ = 0;
};

}  // namespace platform
