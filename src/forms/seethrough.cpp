/*
 * Shapes come first: without them, None; Alpha also needs a compositor and an alpha channel.
 */
#include "seethrough.h"

TSeeThroughPath ChooseSeeThroughPath(const TSeeThroughOffer& offer) {
  if (!offer.shapes) return TSeeThroughPath::None;
  if (offer.compositor && offer.alphaWindow) return TSeeThroughPath::Alpha;
  return TSeeThroughPath::Shape;
}
