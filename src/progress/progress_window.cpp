#include "progress/progress_window.h"

#include <chrono>

#include "forms/hamster_pictures.h"
#include "forms/texts.h"
#include "forms/window_builder.h"
#include "platform/toolkit/application.h"

using namespace platform;

TMyGUI::TMyGUI(Session& session) : TForm("MyGUI"), session_(session) {
  SetBorder(TBorderStyle::None, {});
  SetStayOnTop(true);
  // Work changes the frame and the message far more often than a screen
  // shows them; drawing each change would cost more than the work.
  SetDrawingInterval(kDrawEvery);
  SetColor(cl3DLight);
  SetFont({texts::kFontName, -12});
  layouts::Build(*this, layouts::kMyGUI, Panel1, Label1, Image1, CancelButton);
  Label1->SetWordWrap(true);
  Label1->SetAlignBottom(true);
  Label1->SetColor(clYellow);
  Label1->SetFont({texts::kFontName, -13, true, clBlue});
  CancelButton->SetFont({texts::kFontName, -12, true});
  CancelButton->SetDefault(true);
  CancelButton->OnClick = [this](TObject* s) { CancelButtonClick(s); };

  auto pictures = forms::HamsterPictures();
  TImage** frames[] = {&Image2, &Image3, &Image4, &Image5, &Image6};
  for (size_t i = 0; i < pictures.size(); ++i) {
    TImage* frame = Make<TImage>(*this, "Image" + std::to_string(i + 2));
    frame->SetBounds(200, 0, pictures[i]->Width, pictures[i]->Height);
    frame->SetPicture(pictures[i]);
    frame->SetVisible(false);
    *frames[i] = frame;
  }

  OnShow = [this](TObject* s) { FormShow(s); };
  OnHide = [this](TObject* s) { FormHide(s); };
}

// While the progress window shows, no other window takes a second long
// operation; its own cancel button stays usable.
void TMyGUI::FormShow(TObject*) {
  session_.bGuiShow = true;
  Application->EnableFormsExcept(this, false);
}

// The operation has ended: a cancel it never saw ends with it.
void TMyGUI::FormHide(TObject*) {
  session_.bCancel = false;
  session_.bGuiShow = false;
  Application->EnableFormsExcept(this, true);
}

void TMyGUI::CancelButtonClick(TObject*) { session_.bCancel = true; }

void TMyGUI::SetText(const std::string& text) { Label1->SetCaption(text); }

void TMyGUI::LetMessagesThrough() { Application->ProcessMessages(); }

void TMyGUI::PassMessages() {
  Application->ProcessMessages();
  last_pass_ = std::chrono::steady_clock::now();
}

bool TMyGUI::PassDue() const { return std::chrono::steady_clock::now() - last_pass_ >= kPassEvery; }

void TMyGUI::MoveHamu() {
  std::int32_t& count = session_.HamuCount;
  std::int32_t& index = session_.HamuIndex;
  if (count < 300) {
    ++count;
    return;
  }
  const bool forced = count > 300;
  count = 0;
  const TImage* frames[] = {Image2, Image3, Image4, Image5, Image6};
  Image1->CopyPicture(*frames[index]);
  index = index == 4 ? 0 : index + 1;
  if (forced || PassDue()) PassMessages();
}

void TMyGUI::ForcedMoveHamu() {
  session_.HamuCount = 301;
  MoveHamu();
}

void TMyGUI::Breathe() {
  if (PassDue()) ForcedMoveHamu();
}
