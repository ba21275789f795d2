#pragma once
// What the dialogs share now lives in one header each; this one remains for
// an includer that has not moved to them yet.

#include "editor/dialogs/ModalDialog.h"
#include "editor/dialogs/NumberField.h"
#include "editor/dialogs/NumberParsing.h"
#include "editor/dialogs/OperationParam.h"
#include "editor/dialogs/PromptingDialog.h"
