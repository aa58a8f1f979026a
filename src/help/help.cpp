#include "app/form1.h"
#include "help/form2.h"

Form2::Form2(const forms::Runtime &runtime) : forms::Window(runtime, QStringLiteral("Form2")) {}

void Form1::Spravka_Click() {}
