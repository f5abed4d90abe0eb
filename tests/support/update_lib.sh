# Helpers of the update-check scripts (sourced first, before wine_lib.sh). They play the update server
# on 127.0.0.1:443 and make its name and test CA known only inside a private mount namespace: the
# script re-runs itself under `unshare --mount`, and the hosts file and the CA bundle are bind-mounted
# there. The machine's own files are never changed. Needs root, as CI has.
: "${TK_BUILD:?}" "${TK_SRC:?}"

if [ -z "${TK_UPDATE_NAMESPACE:-}" ]; then
  [ "$(id -u)" = 0 ] || { echo "update tests need root (unshare --mount)" >&2; exit 1; }
  TK_UPDATE_NAMESPACE=1 exec unshare --mount --propagation private bash "$0" "$@"
fi

# 127.0.0.1:443 is one per machine: test runs of two build trees at once would meet there. (No lock
# file: every process the test starts, the Wine session included, would inherit it and hold it on.)

source "$TK_SRC/tests/support/wine_lib.sh"

TK_PYTHON=/usr/bin/python3
TK_UPDATE_HOST=$(sed -n 's/^TK_UPDATE_HOST:STRING=//p' "$TK_BUILD/CMakeCache.txt")
[ -n "$TK_UPDATE_HOST" ] || { echo "no TK_UPDATE_HOST in $TK_BUILD/CMakeCache.txt" >&2; exit 1; }
certs=$TK_TEST_TMP/certs
mkdir -p "$certs"

# A test CA and the update host's certificate signed by it; a second CA that nobody trusts, and a
# certificate for the same host signed by that one. Made afresh for every run, never kept.
make_certs() {
  local ca
  for ca in trusted rogue; do
    openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 2 -subj "/CN=Tilmo Kesp test CA $ca" \
      -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign \
      -keyout "$certs/$ca-ca.key" -out "$certs/$ca-ca.pem" 2>/dev/null || return 1
    openssl req -newkey rsa:2048 -nodes -sha256 -subj "/CN=$TK_UPDATE_HOST" \
      -keyout "$certs/$ca-server.key" -out "$certs/$ca-server.csr" 2>/dev/null || return 1
    printf 'subjectAltName=DNS:%s\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n' "$TK_UPDATE_HOST" \
      > "$certs/ext.cnf"
    openssl x509 -req -sha256 -days 2 -in "$certs/$ca-server.csr" -CA "$certs/$ca-ca.pem" \
      -CAkey "$certs/$ca-ca.key" -CAcreateserial -extfile "$certs/ext.cnf" \
      -out "$certs/$ca-server.pem" 2>/dev/null || return 1
  done
}

# Inside this namespace only: the update host resolves to 127.0.0.1, the test CA is the one trusted,
# and no name server answers (so a name that is not in the hosts file fails at once).
trust_test_server() {
  printf '127.0.0.1\tlocalhost\n127.0.0.1\t%s\n' "$TK_UPDATE_HOST" > "$TK_TEST_TMP/hosts"
  : > "$TK_TEST_TMP/resolv.conf"
  mount --bind "$TK_TEST_TMP/hosts" /etc/hosts &&
    mount --bind "$certs/trusted-ca.pem" /etc/ssl/certs/ca-certificates.crt &&
    mount --bind "$TK_TEST_TMP/resolv.conf" /etc/resolv.conf
}
# The update host unknown as well (no network at all).
forget_update_host() {
  printf '127.0.0.1\tlocalhost\n' > "$TK_TEST_TMP/hosts"
}

server_pid=
# start_server [server options]: the server with the trusted certificate unless --cert/--key follow.
start_server() {
  stop_server
  rm -f "$TK_TEST_TMP/ready" "$TK_TEST_TMP/requests.log"
  : > "$TK_TEST_TMP/requests.log"
  "$TK_PYTHON" "$TK_SRC/tests/support/update_server.py" --cert "$certs/trusted-server.pem" \
    --key "$certs/trusted-server.key" --ready "$TK_TEST_TMP/ready" --log "$TK_TEST_TMP/requests.log" "$@" \
    2>"$TK_TEST_TMP/server.err" &
  server_pid=$!
  local i
  for ((i = 0; i < 100; i++)); do
    [ -f "$TK_TEST_TMP/ready" ] && return 0
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "update server did not start: $(cat "$TK_TEST_TMP/server.err")" >&2
  return 1
}
stop_server() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null
    wait "$server_pid" 2>/dev/null
    server_pid=
  fi
}
requests() { cat "$TK_TEST_TMP/requests.log"; }

# The settings folder of the harness prefix, as the program sees LOCALAPPDATA\Tilmo Kesp.
settings_folder() {
  local local_dir
  for local_dir in "$WINEPREFIX"/drive_c/users/*/AppData/Local; do
    case "$local_dir" in */Public/*) continue ;; esac
    echo "$local_dir/Tilmo Kesp"
    return
  done
}

# Leaves the folder's updates.json as this script found it, and the Wine processes of the namespace
# gone, when the script ends.
keep_update_cache() {
  export WINEPREFIX=$TK_WINEPREFIX
  cache_dir=$(settings_folder)
  [ -n "$cache_dir" ] || { echo "no user folder in $WINEPREFIX" >&2; exit 1; }
  mkdir -p "$cache_dir"
  if [ -e "$cache_dir/updates.json" ]; then
    cp -a "$cache_dir/updates.json" "$TK_TEST_TMP/updates.json.saved"
  fi
  tk_on_exit "rm -f \"$cache_dir\"/updates.json \"$cache_dir\"/updates-*.tmp; \
    [ -e $TK_TEST_TMP/updates.json.saved ] && cp -a $TK_TEST_TMP/updates.json.saved \"$cache_dir/updates.json\""
  # Registered after, so it runs first: the server, then every Wine process started in here.
  tk_on_exit "stop_server; wineserver -w"
}

unix_time() { date +%s; }
