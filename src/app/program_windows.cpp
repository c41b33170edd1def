#include "app/program_windows.h"

#include "forms/windows.h"

ProgramWindows::ProgramWindows() {
  form1_ = std::make_unique<TForm1>();
  Form1 = form1_.get();
  mygui_ = std::make_unique<TMyGUI>();
  MyGUI = mygui_.get();
}

ProgramWindows::~ProgramWindows() {
  MyGUI = nullptr;
  mygui_.reset();
  Form1 = nullptr;
  form1_.reset();
}
