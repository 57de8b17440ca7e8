#include "business_card.h"

// FIXME: the business card exchange is not built: no menu is shown and nothing is sent.

void showCardMenu(int, int) {}

void sendCardByInfrared() {}
