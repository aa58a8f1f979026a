// The hot-key help window: shown by the help button and F1, hidden by any
// click on it, closed by its own close button.

#include "app/design_pictures.h"
#include "app/form1.h"
#include "help/form2.h"

Form2::Form2(const forms::Runtime &runtime)
    : forms::Window(runtime, QStringLiteral("Form2"))
{
    applyDesign();
    wireEvents();
}

void Form2::wireEvents()
{
    // clang-format off
    Click        = [this] { Form_Click(); };
    // Its one picture is the program's own.
    PixelRatioChange = [this](double ratio) { chooseDesignPictures(*this, ratio); };
    Image1.Click = [this] { Image1_Click(); };
    Label1.Click = [this] { Label1_Click(); };
    Label2.Click = [this] { Label2_Click(); };
    Label3.Click = [this] { Label3_Click(); };
    Label4.Click = [this] { Label4_Click(); };
    Label5.Click = [this] { Label5_Click(); };
    Label6.Click = [this] { Label6_Click(); };
    // clang-format on
}

// The window disappears but stays loaded: the next showing finds it where it
// was.
void Form2::Form_Click()
{
    Hide();
}
void Form2::Image1_Click()
{
    Hide();
}
void Form2::Label1_Click()
{
    Hide();
}
void Form2::Label2_Click()
{
    Hide();
}
void Form2::Label3_Click()
{
    Hide();
}
void Form2::Label4_Click()
{
    Hide();
}
void Form2::Label5_Click()
{
    Hide();
}
void Form2::Label6_Click()
{
    Hide();
}

// Shows the help window without blocking the main window. It is created at
// its first showing and again after its close button has closed it; when it
// is open already it comes to the front.
void Form1::Spravka_Click()
{
    if (!form2_) {
        form2_ = std::make_unique<Form2>(runtime());
        // The close button unloads the window; the next showing makes a new one.
        form2_->Unload = [this] { helpWindowClosed(); };
        if (runtime().windows)
            runtime().windows->windowCreated(*form2_);
    }
    if (form2_->shown()) {
        // A help window the window manager minimized has no taskbar button
        // to come back from: showing it restores it.
        if (form2_->WindowState() == forms::Window::Minimized)
            form2_->setWindowState(forms::Window::Normal);
        form2_->bringToFront();
    } else {
        form2_->Show();
    }
}
