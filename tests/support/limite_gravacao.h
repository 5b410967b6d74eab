#pragma once
// Makes writes fail as on a full disk, without privileges or a mounted file system: a file size
// limit (RLIMIT_FSIZE) makes every write beyond that many bytes of a file fail (EFBIG), after a
// short write up to the limit, as a disk that fills up mid-file does. SIGXFSZ is ignored so the
// write reports the failure instead of ending the process.
//
//   { LimiteGravacao limite(1000); ... every file of this process stops at 1000 bytes ... }
//   QProcess p; p.setChildProcessModifier(LimiteGravacao::noFilho(1000)); // only the child
#include <csignal>
#include <functional>
#include <sys/resource.h>

class LimiteGravacao
{
public:
    explicit LimiteGravacao(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_antes);
        m_sinalAntes = ::signal(SIGXFSZ, SIG_IGN);
        m_ok = aplicar(bytes);
    }
    ~LimiteGravacao()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_antes);
        ::signal(SIGXFSZ, m_sinalAntes);
    }
    LimiteGravacao(const LimiteGravacao &) = delete;
    LimiteGravacao &operator=(const LimiteGravacao &) = delete;

    bool ativo() const { return m_ok; }

    // For QProcess::setChildProcessModifier: the limit in the child only, after fork.
    static std::function<void()> noFilho(rlim_t bytes)
    {
        return [bytes] { aplicar(bytes); };
    }

private:
    static bool aplicar(rlim_t bytes)
    {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit r{};
        if (::getrlimit(RLIMIT_FSIZE, &r) != 0)
            return false;
        r.rlim_cur = bytes;
        return ::setrlimit(RLIMIT_FSIZE, &r) == 0;
    }

    rlimit m_antes{};
    sighandler_t m_sinalAntes = SIG_DFL;
    bool m_ok = false;
};
