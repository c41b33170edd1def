// The printer: a document for the system's default printer, drawn in the
// printer's device units and handed to the print service only once it is
// complete, so that an abandoned document prints nothing.
#pragma once

#include <memory>
#include <string>

#include "platform/print/print_canvas.h"

class QPainter;
class QPrinter;

namespace platform {

class TPrinter : public TPrintCanvas {
 public:
  // Binds to the default printer; an Error when the system has none.
  TPrinter();
  // Abandons a document that was begun and not ended.
  ~TPrinter() override;
  TPrinter(const TPrinter&) = delete;
  TPrinter& operator=(const TPrinter&) = delete;

  // Begins the document and its first page; an Error when the printer
  // cannot be opened.
  void BeginDoc();
  // Ends the last page and sends the document to the printer; an Error when
  // the print service does not take it.
  void EndDoc();
  // Abandons the document: nothing is printed.
  void Abort();

  int TextHeight(const std::string& text) override;
  void TextOut(int x, int y, const std::string& text) override;
  void NewPage() override;
  int PageHeight() override;

  const std::string& PrinterName() const { return name_; }

 private:
  void CloseDocument();

  std::string name_;  // CP932
  std::unique_ptr<QPrinter> printer_;
  std::unique_ptr<QPainter> painter_;
  std::string document_;  // the spooled document, while one is open
};

}  // namespace platform
