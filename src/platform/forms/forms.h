#pragma once

// The element model: windows, their elements, the runtime's services and
// helpers, with no widget and no display.
#include "click.h"
#include "color.h"
#include "element.h"
#include "elements.h"
#include "int16.h"
#include "lists.h"
#include "number_text.h"
#include "picture.h"
#include "runtime_error.h"
#include "services.h"
#include "twips.h"
#include "virtual_keys.h"
#include "window.h"
