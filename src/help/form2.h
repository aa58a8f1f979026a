#pragma once

#include "forms/forms.h"

// The hot-key help window: a small black tool window with the hot keys in
// two green columns; any click on it hides it.
class Form2 : public forms::Window {
public:
    explicit Form2(const forms::Runtime &runtime);
};
