// The seven windows of the program, created once at start-up in this order
// and reached by every other window through these variables.
#pragma once

class TForm1;
class TForm2;
class TMyGUI;
class TForm3;
class TForm4;
class TForm5;
class TForm6;

extern TForm1* Form1;  // main window
extern TForm2* Form2;  // naming dialog
extern TMyGUI* MyGUI;  // progress window
extern TForm3* Form3;  // comparison dialog
extern TForm4* Form4;  // result window
extern TForm5* Form5;  // delete dialog
extern TForm6* Form6;  // list dialog
