#pragma once
// The litres and pulses of the sensor calibration, kept for the whole run of the program by its
// state object: opening the calibration dialog again shows "0,00" and "0", but its litre and
// pulse buttons go on from the last values.
struct MemoriaCalibracao {
    double litros = 0.0;
    int pulsos = 0;
};
