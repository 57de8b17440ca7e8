// Sending the owner's business card.
#pragma once

#include "owner_card.h"

// Shows the business card menu at a screen point; (0, 0) is its default place.
void showCardMenu(int x, int y);
// Writes the owner's card as a vCard file and sends it by infrared.
void sendCardByInfrared();
