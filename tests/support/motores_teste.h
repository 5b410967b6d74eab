#pragma once
// Test programs whose cases run on both engines: one global data column "motor" with the rows
// "sqlite" and "postgresql", one cluster for the whole program and a new database of the row's
// engine per case.
//
//   BancosDeTeste m_bancos;
//   void initTestCase() { m_bancos.iniciarServidor(); }
//   void initTestCase_data() { MotoresTeste::linhas(); }
//   void cleanupTestCase() { m_bancos.parar(); }
//   ... const std::optional<LocalBanco> banco = MotoresTeste::novoBanco(m_bancos);
//       if (!banco)
//           QSKIP(qPrintable(m_bancos.motivo()));
#include "support/banco_motor.h"

#include <QTest>

namespace MotoresTeste
{
inline void linhas()
{
    QTest::addColumn<Motor>("motor");
    QTest::newRow("sqlite") << Motor::SQLite;
    QTest::newRow("postgresql") << Motor::PostgreSQL;
}

inline Motor daLinha()
{
    QFETCH_GLOBAL(Motor, motor);
    return motor;
}

inline std::optional<LocalBanco> novoBanco(BancosDeTeste &bancos)
{
    return bancos.novo(daLinha());
}
} // namespace MotoresTeste
