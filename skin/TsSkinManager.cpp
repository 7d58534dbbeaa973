#include "skin/TsSkinManager.h"

void TsSkinManager::SetActive(bool on) {
    // No skin can be found yet: the windows keep the standard look.
    active_ = false;
    (void)on;
}
