"""A fresh home for one run of the player in the real-window benchmarks."""
import os


def player_home(work, display, shim):
    """The run's folder, its swap log and the environment that starts the player in it on
    the given display type, with the swap counter preloaded."""
    home = os.path.join(work, f"home{display}")
    os.makedirs(os.path.join(home, "config", "orvanel"), exist_ok=True)
    with open(os.path.join(home, "config", "orvanel", "kivcfg.txt"), "w") as f:
        f.write(f"viewManager.displayType tInt {display}\n")
    log = os.path.join(home, "swaps.txt")
    if os.path.exists(log):
        os.remove(log)
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_STATE_HOME=os.path.join(home, "state"), SWAPLOG=log, LD_PRELOAD=shim)
    return home, log, env
