#pragma once
// A heart-rate source other than the serial receiver (a Bluetooth strap, or the demonstration
// mode's simulated strap), as the test's acquisition step asks it: once per step, on the device
// thread, it sets the receiver panel (state, failure count, pictures: the panel shows whichever
// source gives the heart rate) and returns the beat periods in ms that arrived since the last
// call, in order. It never blocks: its events arrive through the thread's event loop.
#include "device/devices.h"

#include <QList>
#include <functional>

using FonteBatimentos = std::function<QList<quint16>(Device &receiver)>;
