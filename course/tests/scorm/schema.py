#!/usr/bin/env python3
"""The package's manifest against the schemas ADL and IMS publish for its version, by xmllint.

    python3 schema.py <package.zip> <schemas folder of the version>

The schemas come from install.py. The manifest's namespaces are imported into one schema so that
its SCORM and metadata elements are checked strictly too, not only the content package's own.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

NAMESPACES = {
    "1.2": [("http://www.imsproject.org/xsd/imscp_rootv1p1p2", "imscp_rootv1p1p2.xsd"),
            ("http://www.adlnet.org/xsd/adlcp_rootv1p2", "adlcp_rootv1p2.xsd"),
            ("http://www.imsglobal.org/xsd/imsmd_rootv1p2p1", "imsmd_rootv1p2p1.xsd")],
    "2004": [("http://www.imsglobal.org/xsd/imscp_v1p1", "imscp_v1p1.xsd"),
             ("http://www.adlnet.org/xsd/adlcp_v1p3", "adlcp_v1p3.xsd"),
             ("http://www.adlnet.org/xsd/adlseq_v1p3", "adlseq_v1p3.xsd"),
             ("http://www.adlnet.org/xsd/adlnav_v1p3", "adlnav_v1p3.xsd"),
             ("http://www.imsglobal.org/xsd/imsss", "imsss_v1p0.xsd")],
}


def main():
    package, schemas = sys.argv[1], os.path.abspath(sys.argv[2])
    xmllint = shutil.which("xmllint")
    if not xmllint:
        print("Нет программы xmllint (пакет libxml2-utils): манифест не проверить.", file=sys.stderr)
        return 1
    with zipfile.ZipFile(package) as zf:
        manifest = zf.read("imsmanifest.xml")
    version = "1.2" if b"imscp_rootv1p1p2" in manifest.split(b">", 2)[1] else "2004"
    with tempfile.TemporaryDirectory() as work:
        imports = "".join('<xsd:import namespace="%s" schemaLocation="%s"/>\n' % (
            ns, "file://" + os.path.join(schemas, name)) for ns, name in NAMESPACES[version])
        wrapper = os.path.join(work, "all.xsd")
        with open(wrapper, "w", encoding="utf-8") as f:
            f.write('<?xml version="1.0"?>\n<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema"'
                    ' targetNamespace="urn:excel-course:all">\n%s</xsd:schema>\n' % imports)
        path = os.path.join(work, "imsmanifest.xml")
        with open(path, "wb") as f:
            f.write(manifest)
        done = subprocess.run([xmllint, "--noout", "--nonet", "--schema", wrapper, path],
                              capture_output=True)
    report = done.stderr.decode("utf-8", "replace")
    # ims_xml.xsd of 1.2 declares the xml namespace as its default one, which libxml2 remarks on
    # and then reads as meant; only what is said about the manifest counts.
    print(report)
    return 0 if done.returncode == 0 and "imsmanifest.xml validates" in report else 1


if __name__ == "__main__":
    sys.exit(main())
