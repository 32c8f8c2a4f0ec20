/*
 * Passes a zone's hit, with its two multipliers and head flag, to the owning fighter if one is
 * set.
 */
#include "combat/stickman_part.h"

#include "combat/stickman.h"

namespace nockout {

bool StickmanPart::TakeDamage(float damage, nk::Vec2 dir, Stickman* attacker, bool fromSkill) {
    if (Stickman* owner = s.get())
        owner->OnHit(this, damage, partDamageMultiplier, partForceMultiplier, dir, head, attacker, fromSkill);
    return head;
}

}  // namespace nockout
