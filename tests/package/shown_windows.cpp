// Loaded into the installed program (LD_PRELOAD) by the package check: once
// the program shows a window, prints its start directory and every shown
// top-level window (object name, caption, size), then ends the program.
#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

void Print(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

void ReportShownWindows() {
  QList<QWidget*> shown;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible()) shown.append(window);
  }
  if (shown.isEmpty()) return;
  Print(QStringLiteral("start directory\t") + QDir::currentPath());
  for (QWidget* window : shown) {
    Print(QStringLiteral("shown\t%1\t%2\t%3x%4")
              .arg(window->objectName(), window->windowTitle())
              .arg(window->width())
              .arg(window->height()));
  }
  QCoreApplication::exit(0);  // quit() would first ask the windows to close
}

void WatchForShownWindows() {
  auto* timer = new QTimer(QCoreApplication::instance());
  QObject::connect(timer, &QTimer::timeout, &ReportShownWindows);
  timer->start(200);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(WatchForShownWindows)
