#!/usr/bin/env bash
# Makes a throw-away certificate authority and a server certificate for localhost / 127.0.0.1,
# signed by it, for the stand-in directory service:
#   OUTDIR/ca.pem, OUTDIR/ca-key.pem, OUTDIR/server.pem, OUTDIR/server-key.pem
# Does nothing when all four files are there already. EC P-256 keys, valid for 10 years.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 OUTDIR" >&2
  exit 2
fi
out=$1
files=(ca.pem ca-key.pem server.pem server-key.pem)

all_present=1
for f in "${files[@]}"; do
  [ -s "$out/$f" ] || all_present=0
done
if [ "$all_present" -eq 1 ]; then
  exit 0
fi

mkdir -p "$out"
work=$(mktemp -d "$out/.make-certs.XXXXXX")
trap 'rm -rf "$work"' EXIT

new_key() {
  openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$1" 2>/dev/null
}

# Whether the ECDSA signature of the certificate FILE has both its numbers at their full 32
# bytes. Wine's certificate check (schannel under Wine 8, in the Windows tests) refuses a valid
# signature whose r or s is shorter, as one in about 128 is ("CertGetCertificateChain error mask:
# 0x00000008"); Windows and OpenSSL take it.
full_length_signature() {
  local offset
  offset=$(openssl asn1parse -in "$1" | tail -n 1 | sed 's/:.*//' | tr -d ' ')
  ! openssl asn1parse -in "$1" -strparse "$offset" |
    awk '/INTEGER/ { sub(/.*l= */, ""); if ($1 + 0 < 32) found = 1 } END { exit !found }'
}

# A CA and a server certificate signed by it, in the scratch folder.
make_pair() {
  # The authority: a self-signed CA certificate that may sign server certificates.
  new_key "$work/ca-key.pem"
  openssl req -x509 -new -key "$work/ca-key.pem" -sha256 -days 3650 \
    -subj "/CN=Orgvizor Test CA" \
    -addext "basicConstraints=critical,CA:TRUE" \
    -addext "keyUsage=critical,keyCertSign,cRLSign" \
    -addext "subjectKeyIdentifier=hash" \
    -out "$work/ca.pem"

  # The server: its name must match both ways the client may reach it.
  new_key "$work/server-key.pem"
  openssl req -new -key "$work/server-key.pem" -subj "/CN=localhost" -out "$work/server.csr"
  cat > "$work/server.ext" <<'EXT'
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature
extendedKeyUsage=serverAuth
subjectAltName=DNS:localhost,IP:127.0.0.1
subjectKeyIdentifier=hash
authorityKeyIdentifier=keyid
EXT
  openssl x509 -req -in "$work/server.csr" -CA "$work/ca.pem" -CAkey "$work/ca-key.pem" \
    -CAcreateserial -sha256 -days 3650 -extfile "$work/server.ext" \
    -out "$work/server.pem" 2>/dev/null
}

for _ in $(seq 20); do
  make_pair
  full_length_signature "$work/ca.pem" && full_length_signature "$work/server.pem" && break
done

chmod 600 "$work/ca-key.pem" "$work/server-key.pem"
for f in "${files[@]}"; do
  mv "$work/$f" "$out/$f"
done
