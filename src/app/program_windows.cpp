#include "app/program_windows.h"

#include "forms/windows.h"

ProgramWindows::ProgramWindows() {
  form1_ = std::make_unique<TForm1>();
  Form1 = form1_.get();
  form2_ = std::make_unique<TForm2>();
  Form2 = form2_.get();
  mygui_ = std::make_unique<TMyGUI>();
  MyGUI = mygui_.get();
  form3_ = std::make_unique<TForm3>();
  Form3 = form3_.get();
  form4_ = std::make_unique<TForm4>();
  Form4 = form4_.get();
  form5_ = std::make_unique<TForm5>();
  Form5 = form5_.get();
  form6_ = std::make_unique<TForm6>();
  Form6 = form6_.get();
}

ProgramWindows::~ProgramWindows() {
  Form6 = nullptr;
  form6_.reset();
  Form5 = nullptr;
  form5_.reset();
  Form4 = nullptr;
  form4_.reset();
  Form3 = nullptr;
  form3_.reset();
  MyGUI = nullptr;
  mygui_.reset();
  Form2 = nullptr;
  form2_.reset();
  Form1 = nullptr;
  form1_.reset();
}
