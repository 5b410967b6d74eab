#pragma once
// Loading a stored protocol into a TProtocolo record, from its rows as the data module read them
// (TfrmDM::CarregarProtocolo reads them and calls this).
#include "data/linhas.h"
#include "data/records.h"

#include <QList>

// Copies the protocol row into the record: its code, name, ergometer, stage kind, stage count,
// load unit, total duration and cadence; then stages 1..NumEstagios from the stage rows in stage
// order; stages after NumEstagios are cleared. When there are fewer stage rows than NumEstagios
// the remaining stages repeat the last row read (all zero when there is none).
void CarregarProtocolo(const ProtocoloLinha &linha, const QList<EstagioLinha> &estagios,
                       TProtocolo &p);
