/*
 * Builders for the codec readers' UnitEvent values: each sets the kind and the fields that kind
 * carries, leaving every other field at its default, so equal readings compare equal.
 */
#pragma once

#include <string>

#include "hub/controller/units/UnitCodec.h"

// Shorthands for the readers of the unit codecs.
namespace kolt::unit_events {

inline UnitEvent trace(UnitAxis axis, std::string text) {
    UnitEvent e;
    e.kind = UnitEvent::Kind::Trace;
    e.axis = axis;
    e.text = std::move(text);
    return e;
}

inline UnitEvent position(UnitAxis axis, int value) {
    UnitEvent e;
    e.kind = UnitEvent::Kind::Position;
    e.axis = axis;
    e.value = value;
    return e;
}

inline UnitEvent busy(UnitAxis axis, bool turning) {
    UnitEvent e;
    e.kind = UnitEvent::Kind::Busy;
    e.axis = axis;
    e.flag = turning;
    return e;
}

// For kinds that carry nothing, or that the caller fills in afterwards.
inline UnitEvent only(UnitEvent::Kind kind) {
    UnitEvent e;
    e.kind = kind;
    return e;
}

}  // namespace kolt::unit_events
