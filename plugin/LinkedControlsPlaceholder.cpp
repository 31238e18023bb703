// The linked time controls: an empty stand-in until the editor's own version joins the tree.
#include "QuellmoorDelay.h"

void QuellmoorDelay::UpdateLinkedControls() {}
