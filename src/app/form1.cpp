#include "app/form1.h"

#include "help/form2.h"

Form1::Form1(const forms::Runtime &runtime) : forms::Window(runtime, QStringLiteral("Form1"))
{
    applyDesign();

    // The lists start at the process's current drive and folder; no event
    // procedure runs for that.
    if (runtime.files) {
        Drive1.refresh();
        const QString folder = runtime.files->currentFolder();
        Dir1.setPath(folder);
        File1.setPath(folder);
    }

    wireEvents();
}

Form1::~Form1() = default;

void Form1::helpWindowClosed() { form2_.reset(); }
