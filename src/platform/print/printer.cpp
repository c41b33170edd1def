#include "platform/print/printer.h"

#include <cups/cups.h>

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include "platform/text/error.h"
#include "platform/text/text_codec.h"
#include "platform/toolkit/qt_text.h"

namespace platform {
namespace {

// The canvas's font: the application's gothic at ten points, whatever the
// printer's resolution.
QFont CanvasFont() { return QFont(QGuiApplication::font().family(), 10); }

Error CannotOpen(const std::string& printer) {
  return Error(Cp932FromUtf8("プリンタ ") + printer + Cp932FromUtf8(" を開けません"));
}

Error CannotPrint(const std::string& printer) {
  return Error(Cp932FromUtf8("プリンタ ") + printer + Cp932FromUtf8(" に印刷できません"));
}

// A file name of our own for the spooled document; its name must not end in
// ".pdf", which would detach the printer from the print service.
std::string NewSpoolFile() {
  QTemporaryFile file(QDir::tempPath() + QStringLiteral("/nupeluka-print-XXXXXX"));
  file.setAutoRemove(false);
  if (!file.open()) return {};
  return file.fileName().toStdString();
}

// Hands a complete document to the print service; false when it refuses it.
// Names are UTF-8 here, as the service takes them.
bool SubmitToPrintService(const std::string& printer, const std::string& document, const std::string& media) {
  // The service knows a printer by its name without the instance.
  std::string queue = printer.substr(0, printer.find('/'));
  cups_option_t* options = nullptr;
  int count = cupsAddOption("media", media.c_str(), 0, &options);
  int job = cupsPrintFile(queue.c_str(), document.c_str(), nullptr, count, options);
  cupsFreeOptions(count, options);
  return job > 0;
}

}  // namespace

TPrinter::TPrinter() {
  QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) throw Error(Cp932FromUtf8("通常使うプリンタが設定されていません"));
  name_ = FromQt(info.printerName());
  printer_ = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

TPrinter::~TPrinter() { Abort(); }

void TPrinter::BeginDoc() {
  Abort();
  document_ = NewSpoolFile();
  if (!document_.empty()) {
    printer_->setOutputFileName(QString::fromStdString(document_));
    painter_ = std::make_unique<QPainter>();
    if (painter_->begin(printer_.get())) {
      painter_->setFont(CanvasFont());
      return;
    }
  }
  Abort();
  throw CannotOpen(name_);
}

void TPrinter::EndDoc() {
  if (!painter_) return;
  bool written = painter_->end() && printer_->printerState() != QPrinter::Error;
  std::string document = document_;
  std::string media = printer_->pageLayout().pageSize().key().toStdString();
  bool printed = written && SubmitToPrintService(printer_->printerName().toStdString(), document, media);
  CloseDocument();
  if (!printed) throw CannotPrint(name_);
}

void TPrinter::Abort() {
  if (painter_ && painter_->isActive()) painter_->end();
  CloseDocument();
}

void TPrinter::CloseDocument() {
  painter_.reset();
  if (!document_.empty()) QFile::remove(QString::fromStdString(document_));
  document_.clear();
}

// One line's height in the font, whatever the text: lines of a page are
// spaced evenly.
int TPrinter::TextHeight(const std::string&) { return QFontMetrics(CanvasFont(), printer_.get()).height(); }

void TPrinter::TextOut(int x, int y, const std::string& text) {
  if (!painter_) throw CannotPrint(name_);
  painter_->drawText(x, y + painter_->fontMetrics().ascent(), ToQt(text));
}

void TPrinter::NewPage() {
  if (!painter_ || !printer_->newPage()) throw CannotPrint(name_);
}

int TPrinter::PageHeight() { return printer_->height(); }

}  // namespace platform
