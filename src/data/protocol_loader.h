#pragma once
// Loading a stored protocol into a TProtocolo record.
#include "data/records.h"

class TfrmDM;

// Loads the protocol whose code is p.Protocolo: its name, ergometer, stage kind, stage count,
// load unit, total duration and cadence from the protocol row, and stages 1..NumEstagios from
// its stage rows in stage order; stages after NumEstagios are cleared. When the protocol has
// fewer stage rows than NumEstagios the remaining stages repeat the last row read (all zero when
// it has none). Returns false, leaving the record untouched, when no protocol has that code.
bool CarregarProtocolo(const TfrmDM &dm, TProtocolo &p);
