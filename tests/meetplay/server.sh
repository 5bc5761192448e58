# Sourced by the meetplay tests: a vrillox-meet on loopback and what its
# machines print.

# start_server MEET LOG [PORT]: the server on PORT (0: any), in the background
# as $server_pid; its port in $server_port once it listens.
start_server() {
    "$1" --port "${3:-0}" --bind 127.0.0.1 2>"$2" &
    server_pid=$!
    server_port=
    for _ in $(seq 50); do
        server_port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$2")
        [ -n "$server_port" ] && return 0
        sleep 0.1
    done
    echo "the server did not say its port"
    cat "$2"
    return 1
}

# code_of LOG: the code a host printed there, within 10 s.
code_of() {
    local c=
    for _ in $(seq 100); do
        c=$(sed -n 's/^vrillox: code \([A-Z0-9]*\) at .*/\1/p' "$1")
        [ -n "$c" ] && break
        sleep 0.1
    done
    echo "$c"
}
