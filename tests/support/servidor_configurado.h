#pragma once
// Test helper: the settings name `e` as the database server of the next start.
#include "core/settings.h"
#include "data/motor.h"

inline void configurarServidor(const EnderecoServidor &e)
{
    Settings::gravarLocalBanco(Settings::LocalBanco::Servidor);
    Settings::gravarBancoServidor(e.host);
    Settings::gravarBancoPorta(e.porta);
    Settings::gravarBancoNome(e.banco);
    Settings::gravarBancoUsuario(e.usuario);
}
