#!/usr/bin/env bash
# Makes server certificates that a client must refuse, for the TLS tests, beside the test CA
# that make-test-certs.sh made in OUTDIR (it needs OUTDIR/ca.pem and OUTDIR/ca-key.pem):
#   OUTDIR/unknown-ca.pem    localhost, signed by a CA of its own that nobody trusts
#   OUTDIR/wrong-host.pem    signed by the test CA, for the host name wrong-host.example only
#   OUTDIR/expired.pem       localhost, signed by the test CA, valid during 2020 only
# each with its key NAME-key.pem. Does nothing when all six files are there already.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 OUTDIR" >&2
  exit 2
fi
out=$1
files=(unknown-ca.pem unknown-ca-key.pem wrong-host.pem wrong-host-key.pem expired.pem
       expired-key.pem)

all_present=1
for f in "${files[@]}"; do
  [ -s "$out/$f" ] || all_present=0
done
if [ "$all_present" -eq 1 ]; then
  exit 0
fi
for f in ca.pem ca-key.pem; do
  if [ ! -s "$out/$f" ]; then
    echo "$0: $out/$f is missing; run make-test-certs.sh $out first" >&2
    exit 1
  fi
done

work=$(mktemp -d "$out/.make-refused.XXXXXX")
trap 'rm -rf "$work"' EXIT

new_key() {
  openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$1" 2>/dev/null
}

# A server certificate request and its extensions: common name, then the SAN entries.
new_request() {  # NAME CN SAN
  new_key "$work/$1-key.pem"
  openssl req -new -key "$work/$1-key.pem" -subj "/CN=$2" -out "$work/$1.csr"
  cat > "$work/$1.ext" <<EXT
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature
extendedKeyUsage=serverAuth
subjectAltName=$3
EXT
}

sign() {  # NAME CA_CERT CA_KEY
  openssl x509 -req -in "$work/$1.csr" -CA "$2" -CAkey "$3" -CAcreateserial \
    -CAserial "$work/$1.srl" -sha256 -days 3650 -extfile "$work/$1.ext" \
    -out "$work/$1.pem" 2>/dev/null
}

# A CA that looks like the test CA but is not the one the client trusts.
new_key "$work/other-ca-key.pem"
openssl req -x509 -new -key "$work/other-ca-key.pem" -sha256 -days 3650 \
  -subj "/CN=Orgvizor Test CA" \
  -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" \
  -out "$work/other-ca.pem"
new_request unknown-ca localhost "DNS:localhost,IP:127.0.0.1"
sign unknown-ca "$work/other-ca.pem" "$work/other-ca-key.pem"

new_request wrong-host wrong-host.example "DNS:wrong-host.example"
sign wrong-host "$out/ca.pem" "$out/ca-key.pem"

# Fixed past dates need "openssl ca" (x509 -req counts only from now).
new_request expired localhost "DNS:localhost,IP:127.0.0.1"
touch "$work/index.txt"
echo 01 > "$work/serial"
cat > "$work/ca.cnf" <<CNF
[ca]
default_ca = test
[test]
database = $work/index.txt
new_certs_dir = $work
serial = $work/serial
default_md = sha256
policy = any
[any]
commonName = supplied
CNF
openssl ca -batch -notext -config "$work/ca.cnf" -cert "$out/ca.pem" -keyfile "$out/ca-key.pem" \
  -in "$work/expired.csr" -extfile "$work/expired.ext" \
  -startdate 20200101000000Z -enddate 20201231235959Z -out "$work/expired.pem" 2>/dev/null

chmod 600 "$work"/*-key.pem
for f in "${files[@]}"; do
  mv "$work/$f" "$out/$f"
done
